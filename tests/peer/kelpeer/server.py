"""The peer process: broker and engine listeners on a loopback address, one
thread per connection, TLS told apart from plain frames by the first byte,
a transcript, and a clean exit on SIGTERM."""

import json
import os
import signal
import socket
import sys
import threading
import time
import xml.etree.ElementTree as ET

from . import certs, config as config_mod, srp
from .channel import Channel, FrameTooLong, PeerClosed
from .engine import EngineConnection
from .session import CommitLog

TLS_HANDSHAKE = 0x16


def quoteattr(text):
    """An XML attribute value in double quotes."""
    return '"%s"' % (text.replace("&", "&amp;").replace("<", "&lt;").replace('"', "&quot;"))


class Transcript:
    def __init__(self, path):
        self._lock = threading.Lock()
        self._file = open(path, "a", encoding="utf-8") if path else None

    @property
    def enabled(self):
        """Whether entries are kept; without a file nothing is decoded for them."""
        return self._file is not None

    def write(self, entry):
        if self._file is None:
            return
        entry = dict(entry, t=round(time.time(), 6))
        line = json.dumps(entry, ensure_ascii=False, default=str)
        with self._lock:
            self._file.write(line + "\n")
            self._file.flush()

    def close(self):
        if self._file is not None:
            self._file.close()


class Peer:
    def __init__(self, cfg):
        self.config = cfg
        self.transcript = Transcript(cfg.transcript)
        self.commits = CommitLog(cfg.node_id)
        self.stopping = threading.Event()
        self._lock = threading.Lock()
        self._conn_count = 0
        self._open = set()
        self._salts = {}
        self.tls_context = None
        self.cert_file = cfg.tls_cert
        if cfg.tls != "off":
            import ssl
            if cfg.tls_selfsigned:
                self.cert_file, cfg.tls_key = certs.make_self_signed(cfg.tls_selfsigned)
            if not self.cert_file or not cfg.tls_key:
                raise SystemExit("TLS needs --tls-cert and --tls-key, or --tls-selfsigned DIR")
            ctx = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
            ctx.minimum_version = ssl.TLSVersion.TLSv1_2
            ctx.load_cert_chain(self.cert_file, cfg.tls_key)
            self.tls_context = ctx
        refused = {f.at for f in cfg.faults if f.kind == "refuse-broker"}
        self._prepare_database()
        self.brokers = [self._listen(p, i not in refused) for i, p in enumerate(cfg.broker_port)]
        self.engine = self._listen(cfg.engine_port)

    def _prepare_database(self):
        """Creates the SQLite file if needed, in write-ahead-log mode so that
        a result set still being read on one connection does not block the
        commits of another."""
        import sqlite3
        db = sqlite3.connect(self.config.db_path)
        try:
            db.execute("PRAGMA journal_mode = WAL")
        finally:
            db.close()

    def _broker_fault(self, index):
        for f in self.config.faults:
            if f.kind in config_mod.BROKER_FAULTS and f.at == index:
                return f.kind
        return None

    def _listen(self, port, listening=True):
        """A bound socket; one that does not listen refuses connections
        while its port stays taken."""
        family = socket.AF_INET6 if ":" in self.config.host else socket.AF_INET
        s = socket.socket(family, socket.SOCK_STREAM)
        s.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
        s.bind((self.config.host, port))
        if listening:
            s.listen(64)
        return s

    def salt_for(self, account):
        with self._lock:
            if account not in self._salts:
                self._salts[account] = self.config.srp_salt.lower() if self.config.srp_salt else srp.new_salt()
            return self._salts[account]

    def faults_apply(self, conn_id):
        n = self.config.fault_connections
        return n == 0 or conn_id <= n

    def ready_line(self):
        info = {
            "event": "ready", "host": self.config.host, "pid": os.getpid(),
            "broker_port": self.brokers[0].getsockname()[1],
            "broker_ports": [b.getsockname()[1] for b in self.brokers],
            "engine_port": self.engine.getsockname()[1],
            "database": self.config.database, "protocol_version": self.config.protocol_version,
            "tls": self.config.tls,
        }
        if self.cert_file:
            info["ca_file"] = os.path.abspath(self.cert_file)
        return json.dumps(info)

    # ---------------------------------------------------------- accepting

    def serve(self):
        for index, b in enumerate(self.brokers):
            if self._broker_fault(index) == "refuse-broker":
                continue
            threading.Thread(target=self._accept_loop, args=(b, self._broker, index), daemon=True).start()
        threading.Thread(target=self._accept_loop, args=(self.engine, self._engine, None), daemon=True).start()

    def _accept_loop(self, listener, handler, index):
        while not self.stopping.is_set():
            try:
                sock, _ = listener.accept()
            except OSError:
                return
            with self._lock:
                self._open.add(sock)
            threading.Thread(target=self._run, args=(handler, sock, index), daemon=True).start()

    def _run(self, handler, sock, index):
        try:
            handler(sock, index)
        except Exception as exc:   # a broken connection must not end the peer
            self.transcript.write({"dir": "event", "event": "handler-error", "error": repr(exc)})
        finally:
            with self._lock:
                self._open.discard(sock)
            try:
                sock.close()
            except OSError:
                pass

    def _secure(self, sock):
        """(socket, tls) after looking at the first byte; None to drop."""
        try:
            first = sock.recv(1, socket.MSG_PEEK)
        except OSError:
            return None
        if not first:
            return None
        if first[0] == TLS_HANDSHAKE:
            if self.tls_context is None:
                return None    # a TLS client then falls back to a plain connection, if it may
            try:
                return self.tls_context.wrap_socket(sock, server_side=True), True
            except OSError as exc:     # ssl.SSLError is an OSError
                self.transcript.write({"dir": "event", "event": "tls-failed", "error": str(exc)})
                return None
        if self.config.tls == "only":
            return None
        return sock, False

    def _broker(self, sock, index):
        fault = self._broker_fault(index)
        if fault == "hangup-broker":
            self.transcript.write({"dir": "event", "event": "broker-hangup", "broker": index})
            return
        secured = self._secure(sock)
        if secured is None:
            return
        ch = Channel(secured[0], self.config.max_frame)
        try:
            text = ch.read_frame().rstrip(b"\0").decode("utf-8", "replace")
        except (PeerClosed, FrameTooLong, OSError):
            return
        self.transcript.write({"dir": "broker-request", "broker": index, "xml": text})
        if fault == "oversized-broker":
            ch.write_raw(b"\xff\xff\xff\xf0<Redirect/>")
            ch.close()
            return
        if fault == "malformed-broker":
            ch.write_frame(b"<Redirect Address=")
            ch.close()
            return
        try:
            root = ET.fromstring(text)
        except ET.ParseError:
            ch.close()
            return
        if root.tag == "Connect" and root.get("Service") == "SQL2" and \
                root.get("Database") == self.config.database and fault != "no-engine-broker":
            reply = "<Redirect Address=%s Port=%s Ciphers=%s/>" % (
                quoteattr(self.config.host), quoteattr(str(self.engine.getsockname()[1])),
                quoteattr(",".join(self.config.ciphers)))
        else:
            reply = "<Redirect/>"
        self.transcript.write({"dir": "broker-reply", "broker": index, "xml": reply})
        ch.write_frame(reply.encode("utf-8"))
        ch.close()

    def _engine(self, sock, _):
        secured = self._secure(sock)
        if secured is None:
            return
        with self._lock:
            self._conn_count += 1
            conn_id = self._conn_count
        self.transcript.write({"dir": "event", "event": "connected", "conn": conn_id, "tls": secured[1]})
        EngineConnection(self, Channel(secured[0], self.config.max_frame), conn_id, secured[1]).run()

    # ------------------------------------------------------------ stopping

    def stop(self):
        self.stopping.set()
        for s in self.brokers + [self.engine]:
            try:
                s.close()
            except OSError:
                pass
        with self._lock:
            open_socks = list(self._open)
        for s in open_socks:
            try:
                s.shutdown(socket.SHUT_RDWR)
            except OSError:
                pass
        self.transcript.close()


def main(argv=None):
    cfg = config_mod.parse(sys.argv[1:] if argv is None else argv)
    peer = Peer(cfg)
    for sig in (signal.SIGTERM, signal.SIGINT):
        signal.signal(sig, lambda *_: peer.stopping.set())
    peer.serve()
    line = peer.ready_line()
    if cfg.port_file:
        tmp = cfg.port_file + ".tmp"
        with open(tmp, "w", encoding="utf-8") as f:
            f.write(line + "\n")
        os.replace(tmp, cfg.port_file)
    print(line, flush=True)
    while not peer.stopping.wait(0.5):
        pass
    peer.stop()
    return 0
