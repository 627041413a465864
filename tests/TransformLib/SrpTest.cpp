// SRP-6a arithmetic against RFC 5054 Appendix B and against exchanges that
// Python computed on its own (make_srp_reference.py), including values whose
// minimal bytes are shorter than N, and the connection keys taken from S.
#include <gtest/gtest.h>

#include <memory>

#include "Foundation/Exception.h"
#include "Foundation/SQLError.h"
#include "Support/SqlErrorExpect.h"
#include "TestBytes.h"
#include "TransformLib/Ciphers.h"
#include "TransformLib/RemotePassword.h"
#include "TransformLib/SecretKeySource.h"
#include "TransformLib/StringTransform.h"

namespace {

using TestBytes::toHex;

// Drops spaces and lowercases, so the RFC's grouped uppercase hex matches toHex output: "BEB25379
// D1A8" becomes "beb25379d1a8".
std::string lower(std::string text) {
    std::string out;
    for (char c : text)
        if (c != ' ')
            out += static_cast<char>(tolower(static_cast<unsigned char>(c)));
    return out;
}

// RFC 5054, Appendix B, as published.
const std::string rfcSalt = lower("BEB25379 D1A8581E B5A72767 3A2441EE");
const std::string rfcK = lower("7556AA04 5AEF2CDD 07ABAF0F 665C3E81 8913186F");
const std::string rfcX = lower("94B7555A ABE9127C C58CCF49 93DB6CF8 4D16C124");
const std::string rfcV = lower(
    "7E273DE8 696FFC4F 4E337D05 B4B375BE B0DDE156 9E8FA00A 9886D812 9BADA1F1 822223CA 1A605B53 "
    "0E379BA4 "
    "729FDC59 F105B478 7E5186F5 C671085A 1447B52A 48CF1970 B4FB6F84 00BBF4CE BFBB1681 52E08AB5 "
    "EA53D15C "
    "1AFF87B2 B9DA6E04 E058AD51 CC72BFC9 033B564E 26480D78 E955A5E2 9E7AB245 DB2BE315 E2099AFB");
const std::string rfcA =
    lower("60975527 035CF2AD 1989806F 0407210B C81EDC04 E2762A56 AFD529DD DA2D4393");
const std::string rfcB =
    lower("E487CB59 D31AC550 471E81F0 0F6928E0 1DDA08E9 74A004F4 9E61F5D1 05284D20");
const std::string rfcPublicA = lower(
    "61D5E490 F6F1B795 47B0704C 436F523D D0E560F0 C64115BB 72557EC4 4352E890 3211C046 92272D8B "
    "2D1A5358 "
    "A2CF1B6E 0BFCF99F 921530EC 8E393561 79EAE45E 42BA92AE ACED8251 71E1E8B9 AF6D9C03 E1327F44 "
    "BE087EF0 "
    "6530E69F 66615261 EEF54073 CA11CF58 58F0EDFD FE15EFEA B349EF5D 76988A36 72FAC47B 0769447B");
const std::string rfcPublicB = lower(
    "BD0C6151 2C692C0C B6D041FA 01BB152D 4916A1E7 7AF46AE1 05393011 BAF38964 DC46A067 0DD125B9 "
    "5A981652 "
    "236F99D9 B681CBF8 7837EC99 6C6DA044 53728610 D0C6DDB5 8B318885 D7D82C7F 8DEB75CE 7BD4FBAA "
    "37089E6F "
    "9C6059F3 88838E7A 00030B33 1EB76840 910440B1 B27AAEAE EB4012B7 D7665238 A8E3FB00 4B117B58");
const std::string rfcU = lower("CE38B959 3487DA98 554ED47D 70A7AE5F 462EF019");
const std::string rfcS = lower(
    "B0DC82BA BCF30674 AE450C02 87745E79 90A3381F 63B387AA F271A10D 233861E3 59B48220 F7C4693C "
    "9AE12B0A "
    "6F67809F 0876E2D0 13800D6C 41BB59B6 D5979B5C 00A172B4 A2A5903A 0BDCAF8A 709585EB 2AFAFA8F "
    "3499B200 "
    "210DCC1F 10EB3394 3CD67FC8 8A2F39A4 BE5BEC4E C0A3212D C346D7E4 74B29EDE 8A469FFE CA686E5A");

TEST(SrpTest, Rfc5054AppendixB) {
    RemotePassword client;
    // k comes from the default-constructed group, which must be the RFC's group for this to match.
    EXPECT_STREQ(client.group.k.toHex().getString(), rfcK.c_str());
    uint8_t x[20];
    // computeX writes 20 bytes into x, so the buffer needs room for 20.
    client.computeX("alice", "password123", rfcSalt.c_str(), x);
    EXPECT_EQ(toHex(x, 20), rfcX);

    RemotePassword server;
    EXPECT_STREQ(server.computeVerifier("alice", "password123", rfcSalt.c_str()).getString(),
                 rfcV.c_str());
    // getClientKeyWith takes the private value a in hex and returns A, so a fixed a makes A
    // deterministic.
    EXPECT_STREQ(client.getClientKeyWith(rfcA.c_str()).getString(), rfcPublicA.c_str());
    EXPECT_STREQ(server.getServerKeyWith(rfcB.c_str(), rfcV.c_str()).getString(),
                 rfcPublicB.c_str());

    // The client needs its own password and salt plus the server's B; u and S are left on the
    // object.
    client.computeClientSecret("alice", "password123", rfcSalt.c_str(), rfcPublicB.c_str());
    EXPECT_STREQ(client.u.toHex().getString(), rfcU.c_str());
    EXPECT_STREQ(client.S.toHex().getString(), rfcS.c_str());

    // The server reaches the same u and S from A and the verifier instead of the password.
    server.computeServerSecret(rfcPublicA.c_str(), rfcV.c_str());
    EXPECT_STREQ(server.u.toHex().getString(), rfcU.c_str());
    EXPECT_STREQ(server.S.toHex().getString(), rfcS.c_str());
}

// One reference exchange, every field a hex string; the field order must follow the initializers
// in SrpReference.inc.
struct Exchange {
    const char* user;
    const char* password;
    const char* salt;
    const char* a;
    const char* b;
    const char* v;
    const char* A;
    const char* B;
    const char* u;
    const char* S;
    const char* rc4Key;
    const char* aes128Key;
    const char* aes256Key;
};

const Exchange exchanges[] = {
#include "SrpReference.inc"
};

TEST(SrpTest, ExchangesWithShortValuesMatchPython) {
    for (const Exchange& e : exchanges) {
        RemotePassword server;
        RemotePassword client;
        // Same steps as the RFC test; both S values are compared as hex text, so any difference in
        // leading bytes shows as a mismatch.
        EXPECT_STREQ(server.computeVerifier(e.user, e.password, e.salt).getString(), e.v);
        EXPECT_STREQ(client.getClientKeyWith(e.a).getString(), e.A);
        EXPECT_STREQ(server.getServerKeyWith(e.b, e.v).getString(), e.B);
        client.computeClientSecret(e.user, e.password, e.salt, e.B);
        server.computeServerSecret(e.A, e.v);
        EXPECT_STREQ(client.u.toHex().getString(), e.u);
        EXPECT_STREQ(client.S.toHex().getString(), e.S) << e.user;
        EXPECT_STREQ(server.S.toHex().getString(), e.S) << e.user;
    }
}

// The cipher keyed from S must equal the cipher keyed with hashlib's digest.
TEST(SrpTest, ConnectionKeysFromTheSecret) {
    // Sixteen 0x01 bytes as the AES IV; RC4 gets zero length instead.
    const std::string iv(16, '\x01');
    for (const Exchange& e : exchanges) {
        RemotePassword client;
        // S is loaded from the reference, so no exchange is run here.
        client.S.setHex(e.S);
        struct Case {
            const char* name;
            const char* key;
            const char* iv;
            size_t ivLength;
        } cases[] = {{"RC4", e.rc4Key, "", 0},
                     {"AES-128-CTR", e.aes128Key, iv.data(), 16},
                     {"AES-256-CTR", e.aes256Key, iv.data(), 16}};
        for (const Case& c : cases) {
            std::vector<uint8_t> zeros(64, 0);
            StringTransform plain(zeros.size(), zeros.data(), false);
            // All three ciphers read the same 64 zeros, which are rewound between drains.
            std::unique_ptr<CipherTransform> fromSecret(
                Ciphers::createCipher(c.name, &plain, CipherTransform::Encrypt));
            // keys derives the named cipher's key from S; fromSecret and again both key from its
            // source.
            SecretKeySource keys(c.name, client.S);
            fromSecret->initialize(keys.get(), String(c.ivLength, c.iv));
            // A second cipher keyed from the same source gets the same key.
            std::unique_ptr<CipherTransform> again(
                Ciphers::createCipher(c.name, &plain, CipherTransform::Encrypt));
            again->initialize(keys.get(), String(c.ivLength, c.iv));

            std::vector<uint8_t> key = TestBytes::fromHex(c.key);
            StringTransform exactKey(key.size(), key.data(), false);
            std::unique_ptr<CipherTransform> reference(
                Ciphers::createCipher(c.name, &plain, CipherTransform::Encrypt));
            reference->initialize(exactKey, String(c.ivLength, c.iv));

            // The reference is drained first, and each reset rewinds plain so every cipher
            // encrypts the same 64 zeros from the start.
            const std::vector<uint8_t> expected = TestBytes::drain(*reference);
            plain.reset();
            EXPECT_EQ(TestBytes::drain(*fromSecret), expected) << c.name << " for " << e.user;
            plain.reset();
            EXPECT_EQ(TestBytes::drain(*again), expected) << c.name << " again for " << e.user;
            plain.reset();
        }
    }
}

TEST(SrpTest, ServerValueZeroModuloNAbortsTheLogin) {
    RemotePassword group;
    const std::string nHex = group.group.N.toHex().getString();
    // Zero as "00", empty text, and N itself are all zero modulo N.
    for (const std::string& bad : {std::string("00"), std::string(""), nHex}) {
        RemotePassword client;
        // getClientKey first, so the client has its private value before computing the secret.
        client.getClientKey();
        auto caught =
            catchSqlError([&] { client.computeClientSecret("USER", "pw", "0102", bad.c_str()); });
        if (!caught)
            FAIL() << "B = " << bad << " accepted";
        // Each bad B is refused with SQL error code -13.
        EXPECT_EQ(caught->code, -13);
    }
}

TEST(SrpTest, ServerValueOrSaltLongerThanTheGroupIsRefusedUnread) {
    RemotePassword group;
    const std::string nHex = group.group.N.toHex().getString();
    // One digit more than N: a B of N's length is still imported (and reduced).
    const std::string longB = "1" + std::string(nHex.size(), '0') + "1";
    // 1,048,576 hex digits, refused without being imported.
    const std::string hugeB(1 << 20, '7');
    // The salt is one character of 0, N's digit count of 5s, then a 5.
    const std::string longSalt = "0" + std::string(nHex.size(), '5') + "5";
    struct Case {
        std::string salt, b, text;
    };
    for (const Case& bad : {Case{"0102", longB, "Authentication failed: invalid server public key"},
                            Case{"0102", hugeB, "Authentication failed: invalid server public key"},
                            Case{longSalt, "05", "Authentication failed: invalid salt"}}) {
        RemotePassword client;
        client.getClientKey();
        auto caught = catchSqlError(
            [&] { client.computeClientSecret("USER", "pw", bad.salt.c_str(), bad.b.c_str()); });
        if (!caught)
            FAIL() << bad.b.size() << " digits of B, " << bad.salt.size() << " of salt accepted";
        EXPECT_EQ(caught->code, -13);
        // The text tells which input was refused, the server public key or the salt.
        EXPECT_EQ(caught->text(), bad.text);
    }
    RemotePassword client;
    client.getClientKey();
    // A salt as long as N and a B of N's length starting with 7 must be accepted: only longer
    // values are refused.
    const std::string fullSalt(nHex.size(), 'a');
    EXPECT_NO_THROW(
        client.computeClientSecret("USER", "pw", fullSalt.c_str(), ("7" + nHex.substr(1)).c_str()));
}

TEST(SrpTest, MalformedHexFailsBeforeArithmetic) {
    RemotePassword client;
    client.getClientKey();
    // "abc" has odd length and "0g" a non-hex digit; both throw kind 26 before any arithmetic.
    for (const char* salt : {"abc", "0g"}) {
        try {
            client.computeClientSecret("USER", "pw", salt, "05");
            FAIL() << salt;
        } catch (const PlatformException& e) {
            EXPECT_EQ(e.getKind(), 26) << salt;
        }
    }
}

TEST(SrpTest, ClientKeyIsFreshEvenLengthHex) {
    RemotePassword first;
    RemotePassword second;
    // Two fresh objects each draw their own private value.
    String a = first.getClientKey();
    String b = second.getClientKey();
    for (const String& key : {a, b}) {
        // Each key has even length and no leading zero byte.
        EXPECT_EQ(key.length() % 2, 0u);
        EXPECT_NE(std::string(key.getString()).substr(0, 2), "00");
    }
    // The two fresh keys must differ.
    EXPECT_STRNE(a.getString(), b.getString());
}

}  // namespace
