"""End to end over loopback: broker request, SRP login with every session
cipher, SQL across several fetch replies, protocol versions, and values
whose minimal bytes are shorter than the group size."""

import unittest

from kelpeer import srp
from peerproc import PeerProcess
from testclient import Client, ServerError


def run_sql(test, client, rows=8):
    h = client.create_statement()
    client.execute_update(h, "CREATE TABLE IF NOT EXISTS items (id INTEGER PRIMARY KEY, name VARCHAR(20))")
    client.execute_update(h, "DELETE FROM items")
    for i in range(rows):
        count, commit = client.execute_update(h, "INSERT INTO items (name) VALUES ('item %d')" % i)
        test.assertEqual(count, 1)
        test.assertGreater(commit[0], 0)
    result = client.query(h, "SELECT id, name FROM items ORDER BY id")
    test.assertEqual([r[1] for r in result.rows], ["item %d" % i for i in range(rows)])
    test.assertEqual(result.columns, ["id", "name"])
    return result


class SrpLogin(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.peer = PeerProcess("--ciphers", "AES-256-CTR,AES-128-CTR,RC4")

    @classmethod
    def tearDownClass(cls):
        cls.assertEqual = unittest.TestCase.assertEqual
        assert cls.peer.stop() == 0

    def test_each_cipher(self):
        for asked, used in [("AES-256-CTR", "AES-256-CTR"), ("AES-128-CTR", "AES-128-CTR"), ("RC4", "RC4"),
                            ("None", "None"), ("None-AES-256-CTR", "None-AES-256-CTR"),
                            ("None-RC4", "None-RC4"), ("DES,AES-128-CTR", "AES-128-CTR"), (None, "AES-256-CTR")]:
            with self.subTest(cipher=asked):
                c = Client(self.peer.broker_port, "test", "scott", "tiger", ciphers_=asked)
                self.assertEqual(c.cipher, used)
                self.assertEqual(c.ch.encryptor is None, used.startswith("None"))
                result = run_sql(self, c)
                # 8 rows, 3 per reply: the first reply and two Next replies.
                self.assertEqual(result.replies, 3)
                c.close()

    def test_user_name_is_case_insensitive_and_password_is_not(self):
        Client(self.peer.broker_port, "test", "Scott", "tiger").close()
        for user, password in [("scott", "Tiger"), ("nobody", "tiger"), ("scott", "")]:
            with self.subTest(user=user, password=password):
                with self.assertRaises(ServerError) as ctx:
                    Client(self.peer.broker_port, "test", user, password)
                self.assertEqual((ctx.exception.code, ctx.exception.state), (-13, "58000"))

    def test_wrong_proof_text_is_refused(self):
        with self.assertRaises(ServerError) as ctx:
            Client(self.peer.broker_port, "test", "scott", "tiger", proof_text="Kelvo-OK")
        self.assertEqual(ctx.exception.code, -13)

    def test_unknown_database_gets_no_engine(self):
        with self.assertRaises(ServerError) as ctx:
            Client(self.peer.broker_port, "other", "scott", "tiger")
        self.assertEqual(ctx.exception.code, -7)

    def test_no_common_cipher(self):
        with self.assertRaises(ServerError) as ctx:
            Client(self.peer.broker_port, "test", "scott", "tiger", ciphers_="DES,BF")
        self.assertEqual(ctx.exception.code, -13)

    def test_transcript_records_requests_and_hides_the_password(self):
        c = Client(self.peer.broker_port, "test", "scott", "tiger")
        c.request(48)
        c.close()
        opens = self.peer.records(dir="request", name="OpenDatabase")
        self.assertTrue(opens)
        self.assertTrue(self.peer.records(dir="request", name="Ping"))
        self.assertTrue(self.peer.records(dir="reply", name="Authenticate"))
        self.assertTrue(self.peer.records(dir="broker-request"))
        self.assertNotIn("tiger", self.peer.transcript_text())


class ProtocolVersions(unittest.TestCase):
    def test_open_reply_by_version(self):
        # (announced version, cipher used, values after the database id)
        for version, cipher, tail in [(23, "AES-256-CTR", 4), (22, "RC4", 4), (16, "RC4", 2), (14, "RC4", 0)]:
            with self.subTest(version=version):
                peer = PeerProcess("--protocol-version", str(version))
                try:
                    c = Client(peer.broker_port, "test", "scott", "tiger")
                    self.assertEqual((c.version, c.cipher, len(c.tail)), (version, cipher, tail))
                    h = c.create_statement()
                    # Below 17 statements carry no last-commit block.
                    c.execute_update(h, "CREATE TABLE v (x INTEGER)")
                    self.assertEqual(c.query(h, "SELECT COUNT(*) FROM v").rows, [[0]])
                    # Fetch sizes need version 19.
                    if version < 19:
                        with self.assertRaises(ServerError) as ctx:
                            c.request(124, ("int", h), ("int", 10))
                        self.assertEqual(ctx.exception.code, -2)
                    else:
                        c.request(124, ("int", h), ("int", 10))
                    c.close()
                finally:
                    self.assertEqual(peer.stop(), 0)


class ShortValues(unittest.TestCase):
    """With the engine's b and the salt fixed, the client picks a so that A,
    B or the secret S has a leading zero byte; a side that padded them
    would compute another key and the proof would fail."""

    SALT = "5eed"

    def test_leading_zero_bytes(self):
        v = srp.verifier("SCOTT", "tiger", self.SALT)
        b = 1
        while len(srp.to_bytes(srp.server_public(v, b))) >= 128:
            b += 1
        B = srp.server_public(v, b)
        peer = PeerProcess("--srp-b", "%x" % b, "--srp-salt", self.SALT)
        try:
            a_short_A = 1
            while len(srp.to_bytes(srp.client_public(a_short_A))) >= 128:
                a_short_A += 1
            a_short_S = 1
            while len(srp.to_bytes(srp.client_secret("SCOTT", "tiger", self.SALT, a_short_S, B))) >= 128:
                a_short_S += 1
            for a in (a_short_A, a_short_S):
                for cipher in ("RC4", "AES-128-CTR", "AES-256-CTR"):
                    with self.subTest(a=a, cipher=cipher):
                        c = Client(peer.broker_port, "test", "scott", "tiger", ciphers_=cipher, a_private=a)
                        self.assertLess(len(srp.to_bytes(c.secret)), 128 if a == a_short_S else 129)
                        c.request(48)
                        c.close()
        finally:
            self.assertEqual(peer.stop(), 0)


if __name__ == "__main__":
    unittest.main()
