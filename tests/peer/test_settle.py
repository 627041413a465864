"""Reads of what the peer received wait until it has logged everything its
clients sent: requests without a reply, work they commit, closed
connections and frames still arriving."""

import struct
import threading
import unittest

from kelpeer.wire import Encoder
from peerproc import PeerProcess
from testclient import Client

SET_AUTO_COMMIT = 60    # has no reply


class Settle(unittest.TestCase):
    def setUp(self):
        self.peer = PeerProcess()
        self.c = Client(self.peer.broker_port, "test", "scott", "tiger")

    def tearDown(self):
        self.c.ch.close()
        self.assertEqual(self.peer.stop(), 0)

    def test_requests_without_a_reply_are_read_at_once(self):
        for count in range(1, 31):
            self.c.request(SET_AUTO_COMMIT, ("int", count % 2), reply=False)
            self.assertEqual(len(self.peer.records(dir="request", name="SetAutoCommit")), count)

    def test_work_committed_by_a_request_without_a_reply_is_in_the_file(self):
        h = self.c.create_statement()
        self.c.execute_update(h, "CREATE TABLE t (a INTEGER)")
        for count in range(1, 11):
            self.c.request(SET_AUTO_COMMIT, ("int", 0), reply=False)
            self.c.execute_update(h, "INSERT INTO t VALUES (%d)" % count)
            self.c.request(SET_AUTO_COMMIT, ("int", 1), reply=False)     # commits
            self.assertEqual(self.peer.sql("SELECT count(*) FROM t"), [(count,)])

    def test_a_closed_connection_is_logged_to_its_end(self):
        self.c.request(SET_AUTO_COMMIT, ("int", 0), reply=False)
        self.c.ch.close()
        self.assertEqual(len(self.peer.records(dir="event", event="closed")), 1)
        self.assertEqual(len(self.peer.records(dir="request", name="SetAutoCommit")), 1)

    def test_a_frame_still_arriving_holds_the_read_back(self):
        payload = Encoder().int(SET_AUTO_COMMIT).int(0).bytes()
        frame = struct.pack(">I", len(payload)) + self.c.ch.encipher(payload)
        self.c.ch.write_raw(frame[:3])
        found = []
        reader = threading.Thread(target=lambda: found.extend(self.peer.records(dir="request", name="SetAutoCommit")))
        reader.start()
        reader.join(0.5)
        self.assertTrue(reader.is_alive(), "read before the frame was whole")
        self.c.ch.write_raw(frame[3:])
        reader.join(60)
        self.assertEqual(len(found), 1)


if __name__ == "__main__":
    unittest.main()
