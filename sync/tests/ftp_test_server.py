#!/usr/bin/env python3
"""A private FTP server for the exchange's tests, on a free port of 127.0.0.1.

Prints the port on the first line of its output once it listens, then serves until killed.

  --root DIR                     the folder served
  --user NAME --password TEXT    a login with every right
  --reader NAME --reader-password TEXT
                                 a login that may list and read, not write
  --hostile                      listings answer crafted names (paths out of the folder, a
                                 backslash path) besides the real files, and "endless.xml" sends
                                 data without end

Exits with status 2 when pyftpdlib is missing.
"""
import argparse
import os
import sys

try:
    from pyftpdlib.authorizers import DummyAuthorizer
    from pyftpdlib.handlers import FTPHandler
    from pyftpdlib.servers import FTPServer
except ImportError:
    sys.exit(2)

CRAFTED_NAMES = ['../x.xml', '/etc/passwd', 'a\\..\\b.xml', 'endless.xml']
ENDLESS_NAME = 'endless.xml'


class EndlessProducer:
    chunk = b'<x>' * 21845

    def more(self):
        return self.chunk


class HostileHandler(FTPHandler):
    def ftp_NLST(self, path):
        names = CRAFTED_NAMES + sorted(os.listdir(path)) if os.path.isdir(path) else []
        data = ''.join(name + '\r\n' for name in names)
        self.push_dtp_data(data.encode('utf8'), cmd='NLST')
        return path

    def ftp_SIZE(self, path):
        if os.path.basename(path) == ENDLESS_NAME:
            self.respond('502 Size of this file is not known')  # then data without end
            return path
        return super().ftp_SIZE(path)

    def ftp_RETR(self, file):
        if os.path.basename(file) == ENDLESS_NAME:
            self.push_dtp_data(EndlessProducer(), isproducer=True, cmd='RETR')
            return file
        return super().ftp_RETR(file)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument('--root', required=True)
    parser.add_argument('--user', required=True)
    parser.add_argument('--password', required=True)
    parser.add_argument('--reader')
    parser.add_argument('--reader-password')
    parser.add_argument('--hostile', action='store_true')
    args = parser.parse_args()

    authorizer = DummyAuthorizer()
    authorizer.add_user(args.user, args.password, args.root, perm='elradfmwMT')
    if args.reader:
        authorizer.add_user(args.reader, args.reader_password, args.root, perm='elr')
    handler = HostileHandler if args.hostile else FTPHandler
    handler.authorizer = authorizer
    handler.banner = 'exchange test server'
    server = FTPServer(('127.0.0.1', 0), handler)
    print(server.socket.getsockname()[1], flush=True)
    server.serve_forever(handle_exit=True)


if __name__ == '__main__':
    main()
