#!/usr/bin/python3
"""A stand-in for logind's Manager on a private bus, for the power-off tests.

usage: fake_logind.py LOG MODE SETTINGS PLAYLIST
Owns org.freedesktop.login1 on the bus in DBUS_SYSTEM_BUS_ADDRESS and writes one JSON line per call
to LOG. Inhibit returns the write end of a pipe, as logind does; PowerOff records, on receipt,
whether every inhibitor descriptor has been closed and the texts of the SETTINGS and PLAYLIST files,
then replies (MODE "allow") or fails with AccessDenied (MODE "deny").
"""
import json
import os
import select
import sys

import dbus
import dbus.mainloop.glib
import dbus.service
from gi.repository import GLib

LOG, MODE, SETTINGS, PLAYLIST = sys.argv[1:5]
MANAGER = 'org.freedesktop.login1.Manager'


def log(**entry):
    with open(LOG, 'a') as f:
        f.write(json.dumps(entry) + '\n')


def text(path):
    try:
        data = open(path, 'rb').read()
    except OSError:
        return None
    if data.startswith(b'\xff\xfe'):
        return data[2:].decode('utf-16-le', 'replace')
    return data.decode('utf-8', 'replace')


def hung_up(fd):
    p = select.poll()
    p.register(fd, select.POLLIN | select.POLLHUP)
    return any(ev & select.POLLHUP for _, ev in p.poll(0))


class Manager(dbus.service.Object):
    def __init__(self, bus):
        super().__init__(bus, '/org/freedesktop/login1')
        self.locks = []  # our read ends of the pipes handed out

    @dbus.service.method(MANAGER, in_signature='ssss', out_signature='h')
    def Inhibit(self, what, who, why, mode):
        r, w = os.pipe()
        self.locks.append(r)
        log(call='Inhibit', args=[str(what), str(who), str(why), str(mode)])
        fd = dbus.types.UnixFd(w)  # holds its own copy
        os.close(w)
        return fd

    @dbus.service.method(MANAGER, in_signature='b', out_signature='')
    def PowerOff(self, interactive):
        log(call='PowerOff', interactive=bool(interactive),
            open_locks=sum(1 for r in self.locks if not hung_up(r)),
            settings=text(SETTINGS), playlist=text(PLAYLIST))
        if MODE == 'deny':
            raise dbus.exceptions.DBusException('Access denied', name='org.freedesktop.DBus.Error.AccessDenied')


def main():
    dbus.mainloop.glib.DBusGMainLoop(set_as_default=True)
    bus = dbus.bus.BusConnection(os.environ['DBUS_SYSTEM_BUS_ADDRESS'])
    manager = Manager(bus)
    name = dbus.service.BusName('org.freedesktop.login1', bus)
    log(call='ready')
    GLib.MainLoop().run()
    del manager, name


main()
