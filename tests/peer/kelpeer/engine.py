"""The transaction engine's side of one connection: the Connect element,
the open request with the SRP exchange or TLS, the proof request, then one
reply per request until the client closes."""

import hashlib
import os
import sqlite3
import time
import xml.etree.ElementTree as ET

from . import ciphers, srp, wire
from .channel import FrameTooLong, PeerClosed
from .errors import SqlError
from .handlers import HANDLERS, NO_REPLY, REQUEST_NAMES, Args
from .session import EFFECTIVE_VERSION, Session
from .wire import Decoder, Encoder, WireError


class LoginFailed(Exception):
    pass


class Dropped(Exception):
    """A fault ended the connection on purpose."""


def database_id(config):
    return hashlib.sha1(("%s\0%s" % (config.database, os.path.abspath(config.db_path))).encode()).digest()[:16]


class EngineConnection:
    def __init__(self, peer, channel, conn_id, tls):
        self.peer = peer
        self.config = peer.config
        self.ch = channel
        self.conn_id = conn_id
        self.tls = tls
        self.session = None
        self.version = self.config.protocol_version
        self.requests = 0           # requests served after login
        self.faulty = peer.faults_apply(conn_id)
        self.statements = {}        # handle -> Statement
        self.results = {}           # handle -> ResultSource
        self._next_stmt = 0
        self._next_rs = 0
        self.user = ""
        self.closing = False

    # ------------------------------------------------------------ helpers

    def log(self, **entry):
        entry.setdefault("conn", self.conn_id)
        self.peer.transcript.write(entry)

    def new_statement_handle(self):
        self._next_stmt += 1
        return self._next_stmt

    def new_result_handle(self):
        self._next_rs += 1
        return self._next_rs

    def fault(self, at):
        if not self.faulty:
            return None
        for f in self.config.faults:
            if f.at == at and f.kind in ("close-mid-frame", "malformed", "truncated", "oversized", "drop", "delay",
                                      "bad-count"):
                return f
        return None

    def send_reply(self, enc, code, index):
        payload = enc.bytes()
        if self.peer.transcript.enabled:
            self.log(dir="reply", code=code, name=REQUEST_NAMES.get(code, str(code)),
                     values=[i.as_json() for i in _safe_items(payload)])
        f = self.fault(index)
        if f is None:
            self.ch.write_frame(payload)
            return
        self.log(dir="event", event="fault", fault=f.kind, at=index)
        if f.kind == "delay":
            time.sleep(f.arg / 1000.0)
            self.ch.write_frame(payload)
        elif f.kind == "close-mid-frame":
            body = self.ch.encipher(payload)
            self.ch.write_raw(len(payload).to_bytes(4, "big") + body[:len(body) // 2])
            raise Dropped()
        elif f.kind == "malformed":
            self.ch.write_frame(b"\x00")
        elif f.kind == "truncated":
            self.ch.write_frame(payload[:-1])      # the last value loses its last byte
        elif f.kind == "oversized":
            self.ch.write_raw(b"\xff\xff\xff\xf0" + self.ch.encipher(payload))
            raise Dropped()
        elif f.kind == "drop":
            raise Dropped()
        elif f.kind == "bad-count":
            d = Decoder(payload)
            d.decode()
            d.decode()
            start = d.pos
            d.decode()
            self.ch.write_frame(payload[:start] + Encoder().int(f.arg).bytes() + payload[d.pos:])

    def read_request(self):
        payload = self.ch.read_frame()
        d = Decoder(payload)
        items_for_log = _safe_items(payload, redact=True) if self.peer.transcript.enabled else []
        try:
            code_item = d.decode()
            code = code_item.value if code_item.type == wire.INT32 else -1
        except WireError:
            code = -1     # answered as a request that is not supported
        self.log(dir="request", code=code, name=REQUEST_NAMES.get(code, str(code)),
                 values=[i.as_json() for i in items_for_log])
        return code, d

    # -------------------------------------------------------------- login

    def run(self):
        try:
            self._connect_element()
            if not self._open():
                return
            while not self.closing:
                code, d = self.read_request()
                self.requests += 1
                self._serve(code, d)
        except (PeerClosed, ConnectionError, OSError) as exc:
            self.log(dir="event", event="closed", reason=str(exc))
        except FrameTooLong as exc:
            self.log(dir="event", event="closed", reason=str(exc))
        except Dropped:
            self.log(dir="event", event="dropped")
        except LoginFailed as exc:
            self.log(dir="event", event="login-failed", reason=str(exc))
        finally:
            for st in self.statements.values():
                st.pending = None
            self.results.clear()
            if self.session is not None:
                self.session.close()
            self.ch.close()

    def _connect_element(self):
        text = self.ch.read_frame()
        xml = text.rstrip(b"\0").decode("utf-8", "replace")
        self.log(dir="connect", xml=xml)
        try:
            root = ET.fromstring(xml)
        except ET.ParseError as exc:
            raise LoginFailed("the first frame is no Connect element: %s" % exc)
        if root.tag != "Connect" or root.get("Service") != "SQL2":
            raise LoginFailed("unexpected first element %s" % root.tag)

    def _error_reply(self, enc, err):
        enc.int(err.code).string(err.message).string(self.config.sqlstates.get(err.code, err.state))
        return enc

    def _open(self):
        code, d = self.read_request()
        if code != 3:
            self.send_reply(self._error_reply(Encoder(), SqlError(-5, "expected the open request")), code, 0)
            return False
        a = Args(d)
        try:
            client_version = a.int()
            connect_string = a.text() or ""
            pairs = []
            for _ in range(a.int()):
                pairs.append((a.text(), a.text()))
            a.int()  # the integer that follows the pairs; carries nothing here
            a_hex = None if self.tls else a.text()
        except (WireError, SqlError) as exc:
            err = exc if isinstance(exc, SqlError) else SqlError(-36, "malformed request: %s" % exc)
            self.send_reply(self._error_reply(Encoder(), err), 3, 0)
            return False
        props = dict(pairs)
        self.user = props.get("user", "")
        database = connect_string.split("@", 1)[0]
        err = None
        if database != self.config.database:
            err = SqlError(-10, 'database "%s" is not served here' % database)
        elif self.tls and (self.config.users.get(self.user.upper()) is None or
                           self.config.users.get(self.user.upper()) != props.get("password")):
            err = SqlError(-13, "Authentication failed")
        elif not self.tls and not a_hex:
            err = SqlError(-13, "Authentication failed")
        if err is not None:
            self.send_reply(self._error_reply(Encoder(), err), 3, 0)
            return False
        self.version = min(self.config.protocol_version, max(client_version, 1))
        enc = Encoder().int(0).int(self.version)
        srp_state = None
        if not self.tls:
            srp_state = self._srp_values(enc, a_hex, props.get("ciphers", "RC4"))
            if srp_state is None:
                return False
        enc.uuid(database_id(self.config))
        if self.version >= 15:
            enc.int(0)
        if self.version >= 16:
            enc.int(EFFECTIVE_VERSION)
        if self.version >= 17:
            enc.int(0).int(self.config.commit_table_size)
        try:
            self.session = Session(self.config.db_path, self.peer.commits, self.config.database,
                                   (props.get("schema") or self.config.schema).upper(), props.get("TimeZone"))
        except sqlite3.Error as exc:
            self.send_reply(self._error_reply(Encoder(), SqlError(-10, "cannot open the database: %s" % exc)), 3, 0)
            return False
        self.session.protocol_version = self.version
        if srp_state is None:
            # Recorded before the reply: a client that has its answer finds the line.
            self.log(dir="event", event="logged-in", user=self.user, tls=True)
        self.send_reply(enc, 3, 0)
        if srp_state is not None:
            return self._proof(*srp_state)
        return True

    def _srp_values(self, enc, a_hex, client_ciphers):
        """Appends B, the salt and (version 23 on) the cipher and the two
        initialisation vectors; returns what the proof step needs."""
        account = self.user.upper()
        password = self.config.users.get(account)
        salt = self.peer.salt_for(account)
        if password is None:
            v = int.from_bytes(os.urandom(128), "big") % srp.N   # unknown user: fails at the proof
        else:
            v = srp.verifier(account, password, salt)
        b = int(self.config.srp_b, 16) if self.config.srp_b else srp.random_private()
        try:
            a_pub = srp.from_hex(a_hex)
            secret = srp.server_secret(a_pub, v, b)
        except ValueError:
            self.send_reply(self._error_reply(Encoder(), SqlError(-13, "Authentication failed")), 3, 0)
            return None
        b_pub = srp.server_public(v, b)
        enc.string(srp.to_hex(b_pub)).string(salt)
        if self.version >= 23:
            name = self._choose_cipher(client_ciphers)
            if name is None:
                self.send_reply(self._error_reply(Encoder(), SqlError(
                    -13, "no cipher in common with \"%s\"" % client_ciphers)), 3, 0)
                return None
        else:
            name = "RC4"
        built, keep = ciphers.built_cipher(name)
        iv_out, iv_in = ciphers.make_iv(built), ciphers.make_iv(built)
        if self.version >= 23:
            enc.string(name).opaque(iv_out).opaque(iv_in)
        return name, built, keep, srp.to_bytes(secret), iv_out, iv_in

    def _choose_cipher(self, client_list):
        offered = self.config.ciphers
        for name in (c.strip() for c in client_list.split(",")):
            try:
                built, _ = ciphers.built_cipher(name)
            except ValueError:
                continue
            if name in offered or (name.startswith("None") and built in offered):
                return name
        return None

    def _proof(self, name, built, keep, secret, iv_out, iv_in):
        self.ch.decryptor = ciphers.make_cipher(built, secret, iv_in)
        self.ch.encryptor = ciphers.make_cipher(built, secret, iv_out)
        self.log(dir="event", event="ciphers-on", cipher=name)
        ok = False
        try:
            code, d = self.read_request()
            proof = Args(d).text() if code == 86 else None
            ok = code == 86 and proof == self.config.proof_text and \
                self.config.users.get(self.user.upper()) is not None
        except (WireError, SqlError):
            code = 86
        if self.faulty and any(f.kind == "fail-srp" for f in self.config.faults):
            ok = False
        if not ok:
            self.send_reply(self._error_reply(Encoder(), SqlError(-13, "Authentication failed")), code, 0)
            raise LoginFailed("proof refused")
        # Recorded before the reply: a client that has its answer finds the line.
        self.log(dir="event", event="logged-in", user=self.user, tls=False, cipher=name)
        self.send_reply(Encoder().int(0), 86, 0)
        if not keep:
            self.ch.encryptor = self.ch.decryptor = None
            self.log(dir="event", event="ciphers-off")
        return True

    # ------------------------------------------------------------ requests

    def _serve(self, code, d):
        handler = HANDLERS.get(code)
        enc = Encoder()
        try:
            if handler is None:
                raise SqlError(-2, "request %d is not supported" % code)
            gate = handler.min_version
            if gate and self.version < gate:
                raise SqlError(-2, "request %d needs protocol version %d" % (code, gate))
            body = handler(self, Args(d))
            if code in NO_REPLY:
                return
            enc.int(0)
            if body is not None:
                enc.buf += body.buf
        except SqlError as err:
            if code in NO_REPLY:
                self.log(dir="event", event="error-without-reply", code=code, error=err.message)
                return
            enc = self._error_reply(Encoder(), err)
        except WireError as err:
            if code in NO_REPLY:
                self.log(dir="event", event="malformed-request", code=code, error=str(err))
                return
            enc = self._error_reply(Encoder(), SqlError(-36, "malformed request: %s" % err))
        except Exception as exc:
            # Arguments the handlers did not foresee: answered, and logged.
            self.log(dir="event", event="request-failed", code=code, error=repr(exc))
            if code in NO_REPLY:
                return
            enc = self._error_reply(Encoder(), SqlError(-5, "request %d failed: %s" % (code, exc)))
        self.send_reply(enc, code, self.requests)


def _safe_items(payload, redact=False):
    """Decoded values for the transcript; the value after a "password"
    name is never written."""
    d = Decoder(payload)
    items = []
    try:
        while not d.at_end():
            items.append(d.decode())
    except WireError as exc:
        items.append(wire.Item(wire.UNKNOWN, "undecodable: %s" % exc))
    if redact:
        for i in range(len(items) - 1):
            if items[i].type == wire.UTF8 and items[i].value == "password":
                items[i + 1] = wire.Item(wire.UTF8, "***")
    return items

