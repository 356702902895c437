#!/usr/bin/python3
# Drops files on a window as a file manager does, over the X drag-and-drop protocol: enter,
# position, drop, the "text/uri-list" handed over when the window asks for it, then its "finished".
# usage: xdnd_drop.py WINDOW_ID PATH...    (exit 1 when the window refuses the drop)
import sys
import time
import urllib.parse

from Xlib import X, display, Xatom
from Xlib.protocol import event

XDND_VERSION = 5
PATIENCE_S = 20


def main():
    target_id = int(sys.argv[1], 0)
    uris = ''.join('file://' + urllib.parse.quote(p) + '\r\n' for p in sys.argv[2:]).encode()
    d = display.Display()
    atom = lambda name: d.intern_atom(name)
    enter, position, status, drop, finished = (atom('Xdnd' + n) for n in ('Enter', 'Position', 'Status', 'Drop', 'Finished'))
    selection, copy, uri_list = atom('XdndSelection'), atom('XdndActionCopy'), atom('text/uri-list')
    root = d.screen().root
    source = root.create_window(0, 0, 1, 1, 0, X.CopyFromParent, event_mask=X.PropertyChangeMask)
    source.set_selection_owner(selection, X.CurrentTime)
    target = d.create_resource_object('window', target_id)
    geom = target.get_geometry()
    at = root.translate_coords(target, geom.width // 2, geom.height // 2)

    def send(kind, data):
        target.send_event(event.ClientMessage(window=target, client_type=kind, data=(32, data)))
        d.flush()

    def answer_request(e):
        prop = e.property or e.target
        if e.target == uri_list:
            e.requestor.change_property(prop, uri_list, 8, uris)
        else:
            prop = X.NONE
        e.requestor.send_event(event.SelectionNotify(time=e.time, requestor=e.requestor, selection=e.selection,
                                                     target=e.target, property=prop))
        d.flush()

    def wait_for(kind):
        deadline = time.monotonic() + PATIENCE_S
        while time.monotonic() < deadline:
            while d.pending_events():
                e = d.next_event()
                if e.type == X.SelectionRequest:
                    answer_request(e)
                elif e.type == X.ClientMessage and e.client_type == kind:
                    return e
            time.sleep(0.005)
        sys.exit('the window did not answer the drop')

    send(enter, [source.id, XDND_VERSION << 24, uri_list, 0, 0])
    send(position, [source.id, 0, (at.x << 16) | at.y, X.CurrentTime, copy])
    answer = wait_for(status)
    if not answer.data[1][1] & 1:
        send(atom('XdndLeave'), [source.id, 0, 0, 0, 0])
        sys.exit('the window refused the drop')
    send(drop, [source.id, 0, X.CurrentTime, 0, 0])
    wait_for(finished)


if __name__ == '__main__':
    main()
