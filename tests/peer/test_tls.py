"""TLS with a certificate made at run time by the openssl command: logins
over TLS, the plain SRP login beside it, TLS-only peers, the client's
fallback to SRP, and the handshake as `openssl s_client` sees it."""

import os
import shutil
import subprocess
import tempfile
import unittest

from peerproc import PeerProcess
from test_login import run_sql
from testclient import Client, ServerError


def s_client(port, ca_file):
    return subprocess.run(
        ["openssl", "s_client", "-connect", "127.0.0.1:%d" % port, "-CAfile", ca_file,
         "-verify_return_error", "-verify_ip", "127.0.0.1", "-brief"],
        stdin=subprocess.DEVNULL, capture_output=True, text=True, timeout=20)


class TlsPeer(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.certs = tempfile.mkdtemp(prefix="kelpeer-certs-")
        cls.peer = PeerProcess("--tls", "on", "--tls-selfsigned", cls.certs)
        cls.ca = cls.peer.info["ca_file"]

    @classmethod
    def tearDownClass(cls):
        code = cls.peer.stop()
        shutil.rmtree(cls.certs, ignore_errors=True)
        assert code == 0

    def test_login_over_tls(self):
        c = Client(self.peer.broker_port, "test", "scott", "tiger", ca_file=self.ca)
        self.assertTrue(c.tls)
        self.assertIsNone(c.cipher)
        self.assertEqual(c.ch.sock.version()[:4], "TLSv")
        run_sql(self, c, rows=5)
        c.close()
        opens = [r for r in self.peer.records(dir="request", name="OpenDatabase")
                 if {"type": "Utf8", "value": "password"} in r["values"]]
        self.assertTrue(opens)
        for r in opens:
            i = r["values"].index({"type": "Utf8", "value": "password"})
            self.assertEqual(r["values"][i + 1]["value"], "***")

    def test_refused_logins_over_tls(self):
        for user, password in [("scott", "lion"), ("nobody", None), ("nobody", ""), ("scott", None)]:
            with self.subTest(user=user, password=password):
                with self.assertRaises(ServerError) as ctx:
                    Client(self.peer.broker_port, "test", user, password, ca_file=self.ca)
                self.assertEqual(ctx.exception.code, -13)

    def test_plain_srp_login_beside_tls(self):
        c = Client(self.peer.broker_port, "test", "scott", "tiger")
        self.assertFalse(c.tls)
        self.assertEqual(c.cipher, "AES-256-CTR")
        c.request(48)
        c.close()

    def test_openssl_s_client_verifies_both_ports(self):
        for port in (self.peer.broker_port, self.peer.engine_port):
            with self.subTest(port=port):
                out = s_client(port, self.ca)
                self.assertEqual(out.returncode, 0, out.stderr)
                self.assertIn("Verification: OK", out.stderr + out.stdout)

    def test_untrusted_certificate_fails_the_handshake(self):
        other = tempfile.mkdtemp(prefix="kelpeer-other-")
        try:
            from kelpeer.certs import make_self_signed
            stranger, _ = make_self_signed(other)
            self.assertNotEqual(s_client(self.peer.engine_port, stranger).returncode, 0)
            with self.assertRaises(OSError):
                Client(self.peer.broker_port, "test", "scott", "tiger", ca_file=stranger)
        finally:
            shutil.rmtree(other, ignore_errors=True)


class TlsOnlyAndFallback(unittest.TestCase):
    def test_tls_only_refuses_plain_logins(self):
        certs = tempfile.mkdtemp(prefix="kelpeer-certs-")
        peer = PeerProcess("--tls", "only", "--tls-selfsigned", certs)
        try:
            Client(peer.broker_port, "test", "scott", "tiger", ca_file=peer.info["ca_file"]).close()
            with self.assertRaises((ConnectionError, OSError)):
                Client(peer.broker_port, "test", "scott", "tiger")
        finally:
            self.assertEqual(peer.stop(), 0)
            shutil.rmtree(certs, ignore_errors=True)

    def test_client_falls_back_to_srp_when_the_peer_has_no_tls(self):
        certs = tempfile.mkdtemp(prefix="kelpeer-certs-")
        peer = PeerProcess()
        try:
            from kelpeer.certs import make_self_signed
            ca, _ = make_self_signed(certs)
            with self.assertRaises(OSError):
                Client(peer.broker_port, "test", "scott", "tiger", ca_file=ca)
            c = Client(peer.broker_port, "test", "scott", "tiger", ca_file=ca, fallback=True)
            self.assertFalse(c.tls)
            self.assertEqual(c.cipher, "AES-256-CTR")
            c.close()
            self.assertTrue(peer.records(dir="request", name="OpenDatabase"))
        finally:
            self.assertEqual(peer.stop(), 0)
            shutil.rmtree(certs, ignore_errors=True)


if __name__ == "__main__":
    unittest.main()
