"""Message framing over one socket: a 4-byte big-endian length in clear,
then the payload, enciphered per direction once a session cipher is on."""

import socket
import struct


class PeerClosed(Exception):
    """The other side closed the connection, possibly in the middle of a frame."""


class FrameTooLong(Exception):
    pass


class Channel:
    def __init__(self, sock, max_frame=64 << 20):
        self.sock = sock
        self.max_frame = max_frame
        self.encryptor = None    # outgoing cipher, or None for clear payloads
        self.decryptor = None    # incoming cipher
        self.wait_for_input = None   # called before each frame is read

    def _read_exact(self, n):
        parts, got = [], 0
        while got < n:
            chunk = self.sock.recv(min(n - got, 1 << 16))
            if not chunk:
                raise PeerClosed("connection closed after %d of %d bytes" % (got, n))
            parts.append(chunk)
            got += len(chunk)
        return b"".join(parts)

    def read_frame(self):
        if self.wait_for_input is not None:
            self.wait_for_input()
        (length,) = struct.unpack(">I", self._read_exact(4))
        if length > self.max_frame:
            raise FrameTooLong("frame of %d bytes exceeds the limit of %d" % (length, self.max_frame))
        payload = self._read_exact(length)
        if self.decryptor is not None:
            payload = self.decryptor.process(payload)
        return payload

    def encipher(self, payload):
        return self.encryptor.process(payload) if self.encryptor is not None else bytes(payload)

    def write_frame(self, payload):
        self.sock.sendall(struct.pack(">I", len(payload)) + self.encipher(payload))

    def write_raw(self, data):
        self.sock.sendall(data)

    def close(self):
        try:
            self.sock.shutdown(socket.SHUT_RDWR)
        except OSError:
            pass
        try:
            self.sock.close()
        except OSError:
            pass
