"""A small client for the peer's tests: the broker request, the login over
SRP with each session cipher or over TLS, and the statement and result-set
requests, written from the protocol's description."""

import socket
import ssl
import struct
import threading
import xml.etree.ElementTree as ET
from xml.sax.saxutils import quoteattr

from kelpeer import ciphers, srp, wire
from kelpeer.channel import Channel
from kelpeer.config import DEFAULT_PROOF_TEXT
from kelpeer.wire import Decoder, Encoder

CLIENT_VERSION = 24


class ServerError(Exception):
    def __init__(self, code, message, state):
        super().__init__("%d %s: %s" % (code, state, message))
        self.code, self.message, self.state = code, message, state


def connect_element(attrs):
    return ("<Connect %s/>" % " ".join("%s=%s" % (k, quoteattr(str(v))) for k, v in attrs)).encode()


def open_socket(port, ca_file=None, fallback=False, timeout=10):
    """(socket, tls): TLS when a CA file is given; with fallback a failed
    handshake is followed by a plain connection."""
    sock = socket.create_connection(("127.0.0.1", port), timeout=timeout)
    if not ca_file:
        return sock, False
    ctx = ssl.create_default_context(cafile=ca_file)
    ctx.minimum_version = ssl.TLSVersion.TLSv1_2
    try:
        return ctx.wrap_socket(sock, server_hostname="127.0.0.1"), True
    except (ssl.SSLError, OSError):
        sock.close()
        if not fallback:
            raise
    return socket.create_connection(("127.0.0.1", port), timeout=timeout), False


class Client:
    def __init__(self, broker_port, database, user, password, ciphers_=None, ca_file=None,
                 a_private=None, proof_text=DEFAULT_PROOF_TEXT, properties=(), fallback=False):
        self.version = 0
        self.cipher = None
        attrs = [("Service", "SQL2"), ("connection_protocol", 1)] + list(properties) + [
            ("User", user), ("Thread", threading.get_ident() & 0xFFFFFFFF),
            ("Ciphers", ciphers_ or "AES-256-CTR,AES-128-CTR,RC4"), ("Database", database)]
        element = connect_element(attrs)
        broker = Channel(open_socket(broker_port, ca_file, fallback)[0])
        try:
            broker.write_frame(element)
            reply = ET.fromstring(broker.read_frame().decode())
        finally:
            broker.close()
        if not reply.get("Address") or not int(reply.get("Port", "0") or 0):
            raise ServerError(-7, 'no nodes are available for database "%s"' % database, "08000")
        engine_ciphers = reply.get("Ciphers") or ciphers_ or "AES-256-CTR,AES-128-CTR,RC4"
        sock, tls = open_socket(int(reply.get("Port")), ca_file, fallback)
        self.tls = tls
        self.ch = Channel(sock)
        try:
            self.ch.write_frame(element)
            pairs = list(properties) + [("user", user)]
            if tls and password is not None:
                pairs.append(("password", password))
            pairs.append(("ClientEncoding", "UTF-8"))
            if ciphers_ is None and not tls:
                pairs.append(("ciphers", engine_ciphers))
            elif ciphers_ is not None:
                pairs.append(("ciphers", ciphers_))
            e = Encoder().int(3).int(CLIENT_VERSION).string("%s@127.0.0.1" % database).int(len(pairs))
            for k, v in pairs:
                e.string(k).string(str(v))
            e.int(0)
            a = a_private if a_private is not None else srp.random_private()
            if not tls:
                e.string(srp.to_hex(srp.client_public(a)))
            self.ch.write_frame(e.bytes())
            d = self._reply()
            self.version = d.decode().value
            if not tls:
                b_hex, salt = d.decode().value or "", d.decode().value or ""
                name, iv_in, iv_out = "RC4", b"", b""
                if self.version >= 23:
                    name = d.decode().value
                    iv_in, iv_out = d.decode().value, d.decode().value
                self.cipher = name
                secret = srp.client_secret(user.upper(), password, salt, a, srp.from_hex(b_hex))
                self.secret = secret
                built, keep = ciphers.built_cipher(name)
                self.ch.encryptor = ciphers.make_cipher(built, srp.to_bytes(secret), iv_out)
                self.ch.decryptor = ciphers.make_cipher(built, srp.to_bytes(secret), iv_in)
                self.ch.write_frame(Encoder().int(86).string(proof_text).bytes())
                try:
                    proof = self._reply()
                    if not proof.at_end():
                        raise ValueError("unexpected values after the status")
                except Exception:
                    # A reply under another key deciphers to noise.
                    raise ServerError(-13, "Authentication failed", "58000")
                if not keep:
                    self.ch.encryptor = self.ch.decryptor = None
            self.database_id = d.decode().value
            self.tail = [d.decode().value for _ in range(4 if self.version >= 17 else 2 if self.version >= 16 else 1 if self.version >= 15 else 0)]
        except BaseException:
            self.ch.close()
            raise
        self.commit_seen = []

    # ------------------------------------------------------------ exchange

    def _reply(self):
        d = Decoder(self.ch.read_frame())
        status = d.decode().value
        if status != 0:
            message = d.decode().value
            state = d.decode().value
            raise ServerError(status, message, state)
        return d

    def request(self, code, *values, commit_info=False, reply=True):
        """Sends one request; the values are (encoder method, args...)."""
        e = Encoder().int(code)
        if commit_info and self.version >= 17:
            e.int(len(self.commit_seen))
            for node, txn, seq in self.commit_seen:
                e.int(node).int(txn).int(seq)
        for method, *args in values:
            getattr(e, method)(*args)
        self.ch.write_frame(e.bytes())
        return self._reply() if reply else None

    def note_commit(self, d):
        txn, node, seq = d.decode().value, d.decode().value, d.decode().value
        if txn > 0 and node and seq:
            self.commit_seen = [c for c in self.commit_seen if c[0] != node] + [(node, txn, seq)]
        return txn, node, seq

    def close(self):
        try:
            self.request(5)
        finally:
            self.ch.close()

    # ---------------------------------------------------------- statements

    def create_statement(self):
        return self.request(11).decode().value

    def execute_update(self, handle, sql):
        d = self.request(20, ("int", handle), ("string", sql), commit_info=True)
        count = d.decode().value
        return count, self.note_commit(d)

    def execute(self, handle, sql):
        d = self.request(18, ("int", handle), ("string", sql), commit_info=True)
        has = d.decode().value
        count = d.decode().value
        return has, count, self.note_commit(d)

    def query(self, handle, sql):
        """All rows of a query, fetched across as many replies as it takes;
        also the number of replies that carried rows."""
        d = self.request(19, ("int", handle), ("string", sql), commit_info=True)
        return self.read_result(d)

    def read_result(self, d, names=True):
        rs = d.decode().value
        if rs < 0:
            return None
        ncols = d.decode().value
        cols = [d.decode().value for _ in range(ncols)] if names else []
        rows, replies = [], 1
        while True:
            if d.at_end():
                d = self.request(27, ("int", rs))
                replies += 1
            marker = d.decode().value
            if marker == 0:
                break
            rows.append([_plain(d.decode()) for _ in range(ncols)])
        return Result(rs, cols, rows, replies)

    def result_metadata(self, rs):
        d = self.request(26, ("int", rs))
        out = []
        for _ in range(d.decode().value):
            texts = [d.decode().value for _ in range(7)]
            ints = [d.decode().value for _ in range(5)]
            out.append(texts + ints)
        return out


class Result:
    def __init__(self, handle, columns, rows, replies):
        self.handle, self.columns, self.rows, self.replies = handle, columns, rows, replies


def _plain(item):
    if item.type in (wire.SCALED, wire.DECIMAL) and item.scale:
        return wire.scaled_to_decimal(item)
    if item.type in (wire.SCALED_DATE, wire.SCALED_TIME, wire.SCALED_TIMESTAMP):
        return (wire.TYPE_NAMES[item.type], item.value, item.scale)
    return item.value


def frame(payload):
    return struct.pack(">I", len(payload)) + payload

