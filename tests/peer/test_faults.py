"""Fault knobs: refused brokers, replies cut, malformed, truncated or
oversized, dropped connections, delayed replies, failed SRP proofs, and
faults limited to the first connections."""

import random
import socket
import time
import unittest

from kelpeer.channel import Channel, FrameTooLong, PeerClosed
from kelpeer.handlers import HANDLERS, NO_REPLY
from kelpeer.wire import Decoder, Encoder, WireError
from peerproc import PeerProcess
from testclient import Client, ServerError


def login(peer, port=None):
    return Client(port or peer.broker_port, "test", "scott", "tiger")


class ReplyFaults(unittest.TestCase):
    def test_reply_faults(self):
        # Per peer: the faults and, for requests 1.., the exception each
        # reply raises (None: served). Cut replies end the connection.
        cases = [
            (["malformed:2", "truncated:3", "close-mid-frame:4"], [None, WireError, WireError, PeerClosed]),
            (["oversized:2"], [None, FrameTooLong]),
            (["drop:2"], [None, PeerClosed]),
        ]
        for faults, outcomes in cases:
            with self.subTest(faults=faults):
                args = []
                for f in faults:
                    args += ["--fault", f]
                peer = PeerProcess(*args)
                try:
                    c = login(peer)
                    for n, error in enumerate(outcomes, 1):
                        if error is None:
                            c.request(48).decode_all()
                        else:
                            with self.assertRaises(error, msg="request %d" % n):
                                c.request(48).decode_all()
                    c.ch.close()
                    events = peer.records(dir="event", event="fault")
                    self.assertEqual([(e["fault"], e["at"]) for e in events],
                                     [(f.split(":")[0], int(f.split(":")[1])) for f in faults])
                finally:
                    self.assertEqual(peer.stop(), 0)

    def test_bad_count_and_metadata_items(self):
        # The column count of the first reply's result block is rewritten;
        # the metadata reply carries exactly the items given.
        peer = PeerProcess("--fault", "bad-count:1:2147483647", "--metadata-items", "1:Name,9:7,4:3")
        try:
            c = login(peer)
            d = c.request(44)
            self.assertEqual(d.decode().value, 1)             # result handle
            self.assertEqual(d.decode().value, 2147483647)    # the count as rewritten
            self.assertEqual(d.decode().value, "TABLE_TYPE")  # the rest as served
            self.assertEqual([i.value for i in c.request(33).decode_all()], [1, "Name", 9, 7, 4, 3, 0])
            c.close()
        finally:
            self.assertEqual(peer.stop(), 0)

    def test_delay_and_faulty_connection_count(self):
        peer = PeerProcess("--fault", "delay:1:300", "--fault", "malformed:0", "--fault-connections", "1")
        try:
            with self.assertRaises(WireError):
                login(peer)                              # the open reply of connection 1 is malformed
            c = login(peer)                              # connection 2 is not touched
            start = time.monotonic()
            c.request(48)
            self.assertLess(time.monotonic() - start, 0.25)
            c.close()
        finally:
            self.assertEqual(peer.stop(), 0)
        peer = PeerProcess("--fault", "delay:1:300")
        try:
            c = login(peer)
            start = time.monotonic()
            c.request(48)
            self.assertGreaterEqual(time.monotonic() - start, 0.3)
            c.close()
        finally:
            self.assertEqual(peer.stop(), 0)


class MalformedRequests(unittest.TestCase):
    def test_seeded_garbage_arguments_are_answered(self):
        """Every request code with random arguments: each one that expects a
        reply gets one, and the connection stays in step."""
        rnd = random.Random(11)
        peer = PeerProcess()
        try:
            c = login(peer)
            h = c.create_statement()
            c.execute_update(h, "CREATE TABLE f (a INTEGER, b VARCHAR(10))")
            codes = sorted(set(HANDLERS) - {5})
            for _ in range(400):
                code = rnd.choice(codes)
                e = Encoder().int(code)
                for _ in range(rnd.randrange(0, 6)):
                    pick = rnd.randrange(5)
                    if pick == 0:
                        e.int(rnd.choice([0, 1, -1, 2, h, 999, 1 << 40]))
                    elif pick == 1:
                        e.string(rnd.choice(["SELECT * FROM f", "", "INSERT INTO f VALUES (?, ?)",
                                             "CALL ADD_INTS(?, ?, ?)"]))
                    elif pick == 2:
                        e.null()
                    elif pick == 3:
                        e.opaque(b"\x01")
                    else:
                        e.buf += bytes(rnd.randrange(256) for _ in range(rnd.randrange(1, 4)))
                c.ch.write_frame(e.bytes())
                if code not in NO_REPLY:
                    try:
                        c._reply().decode_all()
                    except (ServerError, WireError):
                        pass
            c.request(48)
            c.close()
        finally:
            self.assertEqual(peer.stop(), 0)


    def test_malformed_login_frames(self):
        peer = PeerProcess()
        try:
            ch = Channel(socket.create_connection(("127.0.0.1", peer.engine_port), timeout=10))
            ch.write_frame(b'<Connect Service="SQL2"/>')
            ch.write_frame(Encoder().int(3).int(24).int(5).bytes())
            self.assertEqual([i.value for i in Decoder(ch.read_frame()).decode_all()][0], -36)
            ch.close()
            ch = Channel(socket.create_connection(("127.0.0.1", peer.engine_port), timeout=10))
            ch.write_frame(b"\x14 not xml")
            with self.assertRaises((PeerClosed, ConnectionError)):
                ch.read_frame()
            ch.close()
            login(peer).close()
        finally:
            self.assertEqual(peer.stop(), 0)


class Stopping(unittest.TestCase):
    def test_sigterm_with_a_live_connection_in_a_transaction(self):
        peer = PeerProcess()
        c = login(peer)
        try:
            c.request(60, ("int", 0), reply=False)
            c.execute_update(c.create_statement(), "CREATE TABLE pending (a INTEGER)")
            self.assertEqual(peer.stop(), 0)
            with self.assertRaises((PeerClosed, ConnectionError)):
                c.request(48)
        finally:
            c.ch.close()


class LoginFaults(unittest.TestCase):
    def test_fail_srp(self):
        peer = PeerProcess("--fault", "fail-srp")
        try:
            with self.assertRaises(ServerError) as ctx:
                login(peer)
            self.assertEqual(ctx.exception.code, -13)
            self.assertTrue(peer.records(dir="event", event="login-failed"))
        finally:
            self.assertEqual(peer.stop(), 0)

    def test_broker_faults_and_the_next_broker(self):
        peer = PeerProcess("--broker-port", "0", "--broker-port", "0", "--broker-port", "0",
                           "--broker-port", "0", "--fault", "refuse-broker:0", "--fault", "hangup-broker:1",
                           "--fault", "no-engine-broker:2")
        try:
            refused, hangup, no_engine, good = peer.info["broker_ports"]
            with self.assertRaises(ConnectionRefusedError):
                login(peer, refused)
            with self.assertRaises((PeerClosed, ConnectionError)):
                login(peer, hangup)
            with self.assertRaises(ServerError) as ctx:
                login(peer, no_engine)
            self.assertEqual(ctx.exception.code, -7)
            login(peer, good).close()
            self.assertEqual([r["broker"] for r in peer.records(dir="event", event="broker-hangup")], [1])
            replies = [r["xml"] for r in peer.records(dir="broker-reply")]
            self.assertEqual(replies[0], "<Redirect/>")
            self.assertIn('Port="%d"' % peer.engine_port, replies[1])
        finally:
            self.assertEqual(peer.stop(), 0)


if __name__ == "__main__":
    unittest.main()
