"""Settings of one peer, from the command line and an optional settings file
(one setting a line, name and value separated by '=' or blanks, '#'
comments; the names are the long options without their dashes)."""

import argparse
import shlex

# The 8-character text the client sends in the authenticate request (code
# 86) to prove the session key; client and engine share this default.
DEFAULT_PROOF_TEXT = "KelvoSRP"

DEFAULT_CIPHERS = "AES-256-CTR,AES-128-CTR,RC4"
OLDEST_VERSION = 1
NEWEST_VERSION = 24

FAULT_KINDS = ("close-mid-frame", "malformed", "truncated", "oversized", "drop", "delay", "bad-count",
               "fail-srp", "refuse-broker", "hangup-broker", "no-engine-broker", "oversized-broker",
               "malformed-broker")
BROKER_FAULTS = ("refuse-broker", "hangup-broker", "no-engine-broker", "oversized-broker",
                 "malformed-broker")


class Fault:
    """kind, the request number it hits (0: the open reply; n: the reply to
    the n-th request after login; for the broker faults the broker's index)
    and a kind-specific number (the delay in milliseconds)."""

    def __init__(self, text):
        parts = text.split(":")
        self.kind = parts[0]
        if self.kind not in FAULT_KINDS:
            raise ValueError("unknown fault %r (known: %s)" % (self.kind, ", ".join(FAULT_KINDS)))
        self.at = int(parts[1]) if len(parts) > 1 and parts[1] else (0 if self.kind in BROKER_FAULTS else 1)
        self.arg = int(parts[2]) if len(parts) > 2 else 500
        if self.at < 0:
            raise ValueError("a fault's request number is not negative")

    def __repr__(self):
        return "%s:%d:%d" % (self.kind, self.at, self.arg)


def _metadata_items(text):
    """[(tag, int or text)] of TAG:VALUE,...; None when not given."""
    if text is None:
        return None
    items = []
    for pair in text.split(","):
        tag, sep, value = pair.partition(":")
        if not sep:
            raise ValueError(pair)
        items.append((int(tag), int(value) if value.lstrip("-").isdigit() else value))
    return items


def parser():
    p = argparse.ArgumentParser(
        prog="kelpeer", description="Loopback broker and engine over SQLite for tests.",
        formatter_class=argparse.RawDescriptionHelpFormatter,
        epilog="""Faults, KIND[:N[:ARG]]:
  close-mid-frame, malformed, truncated, oversized, drop, delay
      hit the reply to the N-th request after login (N=0: the open reply;
      default 1); malformed sends an invalid code byte, truncated the reply
      without its last byte, oversized a length of 0xFFFFFFF0 and closes,
      close-mid-frame half the reply and closes; drop closes instead of
      replying; delay waits ARG ms (default 500) before replying;
      bad-count rewrites the reply's third item (the column count of a
      result block) as the integer ARG.
  fail-srp            the login proof is refused.
  refuse-broker:I     broker I (from 0) refuses connections.
  hangup-broker:I     broker I closes without answering.
  no-engine-broker:I  broker I answers without an engine address.
  oversized-broker:I  broker I answers with a frame length of 0xFFFFFFF0.
  malformed-broker:I  broker I answers with text that is not XML.

Once listening, one JSON line goes to standard output (and to --port-file):
  {"event": "ready", "host": ..., "broker_port": P, "broker_ports": [...],
   "engine_port": E, "control_port": C, "database": ..., "pid": ..., "ca_file": ...}
A line "settle" sent to the control port is answered "settled" once
everything the clients have sent so far is read and logged.
SIGTERM or SIGINT ends the peer with exit code 0.""")
    p.add_argument("--config", help="settings file read before the command line")
    p.add_argument("--database", help="database name that clients ask for")
    p.add_argument("--db-path", help="SQLite file (created when missing)")
    p.add_argument("--user", action="append", default=[], metavar="NAME:PASSWORD",
                   help="an account; repeat for more")
    p.add_argument("--schema", default="USER", help="schema reported when the client names none")
    p.add_argument("--host", default="127.0.0.1", help="loopback address to bind")
    p.add_argument("--broker-port", type=int, action="append", default=[],
                   help="broker port (0: any free port); repeat for several brokers")
    p.add_argument("--engine-port", type=int, default=0, help="engine port (0: any free port)")
    p.add_argument("--port-file", help="also write the ready line to this file")
    p.add_argument("--protocol-version", type=int, default=NEWEST_VERSION,
                   help="version the engine announces (%d..%d)" % (OLDEST_VERSION, NEWEST_VERSION))
    p.add_argument("--ciphers", default=DEFAULT_CIPHERS, help="session ciphers the engine offers")
    p.add_argument("--rows-per-reply", type=int, default=100, help="rows in one result-set reply")
    p.add_argument("--proof-text", default=DEFAULT_PROOF_TEXT, help="8-character login proof text")
    p.add_argument("--node-id", type=int, default=1, help="engine node id in last-commit triples")
    p.add_argument("--commit-table-size", type=int, default=128, help="last-commit table size announced")
    p.add_argument("--tls", choices=("off", "on", "only"), default="off",
                   help="on: TLS and plain SRP logins; only: TLS logins only")
    p.add_argument("--tls-cert", help="PEM certificate chain for TLS")
    p.add_argument("--tls-key", help="PEM private key for TLS")
    p.add_argument("--tls-selfsigned", metavar="DIR",
                   help="make a certificate for 127.0.0.1 in DIR with the openssl command and use it")
    p.add_argument("--fault", action="append", default=[], metavar="KIND[:N[:ARG]]",
                   help="inject a fault (see below); repeat for more")
    p.add_argument("--fault-connections", type=int, default=0,
                   help="faults hit only the first N engine connections (0: all)")
    p.add_argument("--sqlstate", action="append", default=[], metavar="CODE:STATE",
                   help="SQLSTATE sent with an error code in place of the standard one")
    p.add_argument("--transcript", help="JSON-lines file of every decoded request and reply")
    p.add_argument("--srp-b", help="fixed private SRP value of the engine, hex (reproducible logins)")
    p.add_argument("--srp-salt", help="fixed salt for every account, hex")
    p.add_argument("--metadata-items", metavar="TAG:VALUE,...",
                   help="tagged items of the database-metadata reply in place of the usual five "
                        "(a VALUE of digits is an integer, else a text), e.g. 1:Name,9:7,4:3")
    p.add_argument("--max-frame", type=int, default=64 << 20, help="largest request frame accepted")
    return p


def read_settings_file(path):
    """The settings of a file as command-line arguments."""
    args = []
    with open(path, encoding="utf-8") as f:
        for line in f:
            line = line.strip()
            if not line or line.startswith("#"):
                continue
            if "=" in line:
                name, value = (x.strip() for x in line.split("=", 1))
            else:
                parts = line.split(None, 1)
                name, value = parts[0], (parts[1].strip() if len(parts) > 1 else "")
            args.append("--" + name)
            if value:
                args.extend(shlex.split(value) if value[:1] in "\"'" else [value])
    return args


def parse(argv):
    p = parser()
    first, _ = p.parse_known_args(argv)
    file_args = read_settings_file(first.config) if first.config else []
    cfg = p.parse_args(file_args + list(argv))
    if not cfg.database or not cfg.db_path:
        p.error("--database and --db-path are required")
    if not cfg.user:
        p.error("at least one --user NAME:PASSWORD is required")
    users = {}
    for entry in cfg.user:
        name, sep, password = entry.partition(":")
        if not sep or not name:
            p.error("--user takes NAME:PASSWORD")
        users[name.upper()] = password
    cfg.users = users
    if not OLDEST_VERSION <= cfg.protocol_version <= NEWEST_VERSION:
        p.error("--protocol-version must lie in %d..%d" % (OLDEST_VERSION, NEWEST_VERSION))
    if len(cfg.proof_text) != 8 or not cfg.proof_text.isascii():
        p.error("--proof-text must be 8 ASCII characters")
    if cfg.host not in ("127.0.0.1", "localhost", "::1"):
        p.error("the peer binds loopback addresses only")
    cfg.ciphers = [c.strip() for c in cfg.ciphers.split(",") if c.strip()]
    cfg.sqlstates = {}
    for entry in cfg.sqlstate:
        code, sep, state = entry.partition(":")
        try:
            cfg.sqlstates[int(code)] = state
        except ValueError:
            sep = ""
        if not sep or not state or len(state) > 15:
            p.error("--sqlstate takes CODE:STATE")
    try:
        cfg.faults = [Fault(f) for f in cfg.fault]
    except ValueError as exc:
        p.error(str(exc))
    if cfg.srp_salt is not None:
        try:
            if not cfg.srp_salt or bytes.fromhex(cfg.srp_salt).hex() != cfg.srp_salt.lower():
                raise ValueError
        except ValueError:
            p.error("--srp-salt takes an even number of hex digits")
    if cfg.srp_b is not None:
        try:
            int(cfg.srp_b, 16)
        except ValueError:
            p.error("--srp-b takes hex digits")
    try:
        cfg.metadata_items = _metadata_items(cfg.metadata_items)
    except ValueError:
        p.error("--metadata-items takes TAG:VALUE pairs separated by commas")
    if cfg.rows_per_reply < 1:
        p.error("--rows-per-reply must be at least 1")
    if not cfg.broker_port:
        cfg.broker_port = [0]
    return cfg
