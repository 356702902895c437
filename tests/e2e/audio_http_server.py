#!/usr/bin/env python3
"""A local test server for stream addresses (127.0.0.1 only): files, playlists, an ICY radio, a stall.

usage: audio_http_server.py FOLDER PORTFILE [CERT.pem]   (writes the port it listens on into PORTFILE;
       with a certificate and key in CERT.pem it speaks https)
"""
import http.server
import os
import socketserver
import ssl
import sys
import time

folder, portfile = sys.argv[1], sys.argv[2]


class Handler(http.server.BaseHTTPRequestHandler):
    def log_message(self, *args):
        pass

    def send_text(self, text, ctype):
        body = text.encode()
        self.send_response(200)
        self.send_header('Content-Type', ctype)
        self.send_header('Content-Length', str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def do_GET(self):
        port = self.server.server_address[1]
        base = 'http://127.0.0.1:%d' % port
        if self.path == '/stall':
            time.sleep(30)
            return
        if self.path == '/list.pls':
            return self.send_text('[playlist]\nNumberOfEntries=2\nFile1=file://%s/tone.mp3\nFile2=%s/tone.mp3\n'
                                  % (folder, base), 'audio/x-scpls')
        if self.path == '/list.m3u':
            return self.send_text('#EXTM3U\n#EXTINF:-1,local\nfile://%s/tone.mp3\n%s/radio\n' % (folder, base),
                                  'audio/x-mpegurl')
        if self.path == '/only_file.m3u':
            return self.send_text('#EXTM3U\nfile://%s/tone.mp3\n/etc/hostname\n' % folder, 'audio/x-mpegurl')
        if self.path == '/radio':
            data = open(os.path.join(folder, 'tone.mp3'), 'rb').read()
            metaint = 8192
            self.send_response(200)
            self.send_header('Content-Type', 'audio/mpeg')
            self.send_header('icy-name', 'Tavix Test Radio')
            self.send_header('icy-metaint', str(metaint))
            self.end_headers()
            title = b"StreamTitle='Test Artist - Test Title';"
            title += b'\0' * (-len(title) % 16)
            try:
                pos = 0
                while True:  # an endless station: the file again and again, paced near real time
                    self.wfile.write(data[pos:pos + metaint] if pos + metaint <= len(data)
                                     else data[pos:] + data[:metaint - (len(data) - pos)])
                    pos = (pos + metaint) % len(data)
                    self.wfile.write(bytes([len(title) // 16]) + title)
                    time.sleep(0.25)
            except (BrokenPipeError, ConnectionResetError):
                return
        name = self.path.lstrip('/')
        path = os.path.join(folder, name)
        if '/' in name or not os.path.isfile(path):
            self.send_error(404)
            return
        body = open(path, 'rb').read()
        self.send_response(200)
        self.send_header('Content-Type', 'audio/mpeg')
        self.send_header('Content-Length', str(len(body)))
        self.end_headers()
        self.wfile.write(body)


class Server(socketserver.ThreadingMixIn, http.server.HTTPServer):
    daemon_threads = True


srv = Server(('127.0.0.1', 0), Handler)
if len(sys.argv) > 3:
    tls = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    tls.load_cert_chain(sys.argv[3])
    srv.socket = tls.wrap_socket(srv.socket, server_side=True)
with open(portfile, 'w') as f:
    f.write(str(srv.server_address[1]))
srv.serve_forever()
