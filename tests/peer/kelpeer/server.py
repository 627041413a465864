"""The peer process: broker and engine listeners on a loopback address, one
thread per connection, TLS told apart from plain frames by the first byte,
a transcript, a control port that answers once everything received has been
logged, and a clean exit on SIGTERM."""

import json
import os
import select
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


class Link:
    """One accepted connection as the settle check sees it: idle while its
    handler waits at a frame boundary for the client's next bytes."""

    def __init__(self, sock):
        self.sock = sock       # the TLS socket once wrapped
        self.idle = False
        # The client's end of the connection is (its port, our port) in /proc/net/tcp.
        try:
            self.ports = (sock.getpeername()[1], sock.getsockname()[1])
        except OSError:     # already reset by the client: nothing more will come
            self.ports = None


def _readable(sock):
    """Whether bytes, an end of stream or an error wait on the socket."""
    poller = select.poll()
    poller.register(sock.fileno(), select.POLLIN)
    return bool(poller.poll(0))


def _tls_pending(sock):
    return sock.pending() if hasattr(sock, "pending") else 0


def unacknowledged_bytes():
    """{(local port, remote port): bytes sent and not yet acknowledged} of
    every TCP socket of the machine that has some; a client whose bytes the
    peer's kernel has acknowledged has them in the peer's socket."""
    queues = {}
    for name in ("/proc/net/tcp", "/proc/net/tcp6"):
        try:
            with open(name, encoding="ascii") as table:
                next(table)
                for line in table:
                    fields = line.split()
                    sent = int(fields[4].split(":")[0], 16)
                    if sent:
                        key = (int(fields[1].rsplit(":", 1)[1], 16), int(fields[2].rsplit(":", 1)[1], 16))
                        queues[key] = sent
        except OSError:
            continue
    return queues


class Peer:
    def __init__(self, cfg):
        self.config = cfg
        self.transcript = Transcript(cfg.transcript)
        self.commits = CommitLog(cfg.node_id)
        self.stopping = threading.Event()
        self._lock = threading.Lock()
        self._conn_count = 0
        self._links = set()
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
        self.control = self._listen(0)
        self._listening = [b for i, b in enumerate(self.brokers) if i not in refused] + [self.engine]

    def _prepare_database(self):
        """Creates the SQLite file if needed, in write-ahead-log mode so that
        a result set still being read on one connection does not block the
        commits of another."""
        import sqlite3
        db = sqlite3.connect(self.config.db_path)
        try:
            db.execute("PRAGMA synchronous = OFF")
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
            "control_port": self.control.getsockname()[1],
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
        threading.Thread(target=self._control_loop, daemon=True).start()

    def _accept_loop(self, listener, handler, index):
        # A connection leaves the listener's queue and joins the links under
        # one lock, so that the settle check sees it in one place or the other.
        listener.setblocking(False)
        poller = select.poll()
        poller.register(listener.fileno(), select.POLLIN)
        while not self.stopping.is_set():
            if not poller.poll(200):
                continue
            with self._lock:
                try:
                    sock, _ = listener.accept()
                except BlockingIOError:
                    continue
                except OSError:
                    return
                sock.setblocking(True)
                link = Link(sock)
                self._links.add(link)
            threading.Thread(target=self._run, args=(handler, link, index), daemon=True).start()

    def _run(self, handler, link, index):
        try:
            handler(link, index)
        except Exception as exc:   # a broken connection must not end the peer
            self.transcript.write({"dir": "event", "event": "handler-error", "error": repr(exc)})
        finally:
            try:
                link.sock.close()
            except OSError:
                pass
            with self._lock:
                self._links.discard(link)

    # ----------------------------------------------------------- settling

    def wait_for_input(self, link):
        """Blocks until the client's next bytes (or its end) arrive; the
        link counts as idle meanwhile."""
        with self._lock:
            link.idle = True
        try:
            if not _tls_pending(link.sock):
                poller = select.poll()
                poller.register(link.sock.fileno(), select.POLLIN)
                poller.poll()
        finally:
            with self._lock:
                link.idle = False

    def _quiet(self, unacknowledged=None):
        """Whether every listener queue is empty and every connection waits
        for more with nothing unread; with the clients' unacknowledged bytes,
        also whether nothing a client sent is still on its way."""
        with self._lock:
            if any(_readable(s) for s in self._listening):
                return False
            for link in self._links:
                if not link.idle or _tls_pending(link.sock) or _readable(link.sock):
                    return False
                if unacknowledged is not None and unacknowledged.get(link.ports):
                    # Bytes read but not yet acknowledged are acknowledged now.
                    try:
                        link.sock.setsockopt(socket.IPPROTO_TCP, socket.TCP_QUICKACK, 1)
                    except OSError:
                        pass
                    return False
        return True

    def settled(self):
        """Whether everything the clients have sent so far has been read,
        answered where it gets an answer, and logged."""
        return self._quiet() and self._quiet(unacknowledged_bytes())

    def _control_loop(self):
        while not self.stopping.is_set():
            try:
                sock, _ = self.control.accept()
            except OSError:
                return
            threading.Thread(target=self._control, args=(sock,), daemon=True).start()

    def _control(self, sock):
        """Answers "settle" lines with "settled" once settled() holds, or
        with "busy" after a long wait."""
        with sock, sock.makefile("rw", encoding="ascii", newline="\n") as stream:
            for line in stream:
                if line.strip() != "settle":
                    stream.write("unknown command\n")
                else:
                    deadline = time.monotonic() + 60
                    while not self.settled() and time.monotonic() < deadline:
                        time.sleep(0.001)
                    stream.write("settled\n" if self.settled() else "busy\n")
                stream.flush()

    def _secure(self, link):
        """(socket, tls) after looking at the first byte; None to drop."""
        sock = link.sock
        try:
            self.wait_for_input(link)
            first = sock.recv(1, socket.MSG_PEEK)
        except OSError:
            return None
        if not first:
            return None
        if first[0] == TLS_HANDSHAKE:
            if self.tls_context is None:
                return None    # a TLS client then falls back to a plain connection, if it may
            try:
                wrapped = self.tls_context.wrap_socket(sock, server_side=True)
            except OSError as exc:     # ssl.SSLError is an OSError
                self.transcript.write({"dir": "event", "event": "tls-failed", "error": str(exc)})
                return None
            with self._lock:
                link.sock = wrapped
            return wrapped, True
        if self.config.tls == "only":
            return None
        return sock, False

    def _channel(self, link, sock):
        ch = Channel(sock, self.config.max_frame)
        ch.wait_for_input = lambda: self.wait_for_input(link)
        return ch

    def _broker(self, link, index):
        fault = self._broker_fault(index)
        if fault == "hangup-broker":
            self.transcript.write({"dir": "event", "event": "broker-hangup", "broker": index})
            return
        secured = self._secure(link)
        if secured is None:
            return
        ch = self._channel(link, secured[0])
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

    def _engine(self, link, _):
        secured = self._secure(link)
        if secured is None:
            return
        with self._lock:
            self._conn_count += 1
            conn_id = self._conn_count
        self.transcript.write({"dir": "event", "event": "connected", "conn": conn_id, "tls": secured[1]})
        EngineConnection(self, self._channel(link, secured[0]), conn_id, secured[1]).run()

    # ------------------------------------------------------------ stopping

    def stop(self):
        self.stopping.set()
        for s in self.brokers + [self.engine, self.control]:
            try:
                s.close()
            except OSError:
                pass
        with self._lock:
            open_socks = [link.sock for link in self._links]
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
