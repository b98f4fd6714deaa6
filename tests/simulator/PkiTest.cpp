// The simulator's keys, proven with the verifier that knows only public keys.

#include "DriverCard.h"
#include "TestPki.h"
#include "VerifyG1.h"

#include <gtest/gtest.h>

namespace {

using sim::Bytes;
using sim::fromHex;
using sim::toHex;

const Bytes SerialNumber = fromHex("12 34 56 78 03 24 01 54");
constexpr std::uint32_t EndOfValidity = 0x69000000;

sim::PublicKeyG1 root()
{
    return *sim::publicKeyFromRootG1(sim::rootKeyG1());
}

TEST(RootKey, has144BytesAndTheMarkOfATestKey)
{
    const Bytes key = sim::rootKeyG1();
    EXPECT_EQ(key.size(), 144u);
    EXPECT_EQ(toHex(sim::slice(key, 0, 8)), "FD 45 43 20 00 54 4B 01");
    EXPECT_EQ(toHex(sim::slice(key, 136, 8)), "00 00 00 00 00 01 00 01");
    EXPECT_FALSE(sim::publicKeyFromRootG1(Bytes(143)));
}

TEST(Certificates, verifyUpTheChain)
{
    const auto authority = sim::verifyCertificateG1(sim::caCertificateG1(0x12), root());
    ASSERT_TRUE(authority);
    EXPECT_EQ(authority->profile, 1);
    EXPECT_EQ(toHex(authority->authority), "FD 45 43 20 00 54 4B 01");
    EXPECT_EQ(toHex(authority->authorisation), "FF 54 41 43 48 4F 00");
    EXPECT_EQ(authority->endOfValidity, 0xFFFFFFFFu);
    EXPECT_EQ(toHex(authority->holder), "12 46 49 4E 01 54 4B 01");

    const Bytes certificate =
        sim::cardCertificateG1(0x12, sim::Equipment::Driver, SerialNumber, EndOfValidity);
    EXPECT_EQ(certificate.size(), 194u);
    const auto card = sim::verifyCertificateG1(certificate, authority->key);
    ASSERT_TRUE(card);
    EXPECT_EQ(card->authority, authority->holder);
    EXPECT_EQ(toHex(card->authorisation), "FF 54 41 43 48 4F 01");
    EXPECT_EQ(card->endOfValidity, EndOfValidity);
    EXPECT_EQ(card->holder, SerialNumber);

    const Bytes data = fromHex("01 02 03");
    EXPECT_TRUE(sim::verifySignatureG1(card->key, data, sim::cardSignerG1()->sign(data)));
}

TEST(Certificates, padShortNationsWithBlanks)
{
    EXPECT_EQ(toHex(sim::memberStateIdG1(0x0D)), "0D 44 20 20 01 54 4B 01");
    EXPECT_EQ(toHex(sim::memberStateIdG1(0x00)), "00 20 20 20 01 54 4B 01");
    EXPECT_EQ(toHex(sim::memberStateIdG1(0x26)), "26 4E 4C 20 01 54 4B 01");
}

TEST(Certificates, doNotVerifyWithAnotherKey)
{
    const Bytes certificate =
        sim::cardCertificateG1(0x0D, sim::Equipment::Driver, SerialNumber, EndOfValidity);
    EXPECT_FALSE(sim::verifyCertificateG1(certificate, root()));
}

TEST(Certificates, doNotVerifyWhenAnyByteIsChanged)
{
    const Bytes certificate = sim::caCertificateG1(0x0D);
    ASSERT_TRUE(sim::verifyCertificateG1(certificate, root()));
    for (std::size_t i = 0; i < certificate.size(); ++i) {
        Bytes tampered = certificate;
        tampered[i] ^= 0x01;
        EXPECT_FALSE(sim::verifyCertificateG1(tampered, root())) << "byte " << i;
    }
}

TEST(Certificates, ofAnotherLengthDoNotVerify)
{
    Bytes certificate = sim::caCertificateG1(0x0D);
    certificate.push_back(0x00);
    EXPECT_FALSE(sim::verifyCertificateG1(certificate, root()));
    certificate.resize(193);
    EXPECT_FALSE(sim::verifyCertificateG1(certificate, root()));
    EXPECT_FALSE(sim::verifyCertificateG1({}, root()));
}

TEST(Certificates, withAForeignRestOfTheContentDoNotVerify)
{
    // The other nation's authority in clear behind the same signature.
    Bytes certificate = sim::cardCertificateG1(0x0D, sim::Equipment::Driver, SerialNumber, EndOfValidity);
    const auto authority = sim::verifyCertificateG1(sim::caCertificateG1(0x0D), root());
    ASSERT_TRUE(authority);
    ASSERT_TRUE(sim::verifyCertificateG1(certificate, authority->key));
    const Bytes other = sim::memberStateIdG1(0x12);
    std::copy(other.begin(), other.end(), certificate.end() - 8);
    EXPECT_FALSE(sim::verifyCertificateG1(certificate, authority->key));
}

TEST(Certificates, areRefusedWithFieldsOfAnotherLength)
{
    sim::CertificateFieldsG1 fields;
    fields.authority = SerialNumber;
    fields.holder = Bytes(7);
    fields.modulus = Bytes(128);
    fields.exponent = Bytes(8);
    EXPECT_THROW(sim::makeCertificateG1(sim::rootPrivateKeyG1(), fields), std::invalid_argument);
    fields.holder = Bytes(8);
    EXPECT_EQ(sim::makeCertificateG1(sim::rootPrivateKeyG1(), fields).size(), 194u);
}

TEST(Signatures, doNotVerifyForOtherDataKeysOrBytes)
{
    const sim::PublicKeyG1 key{sim::cardPrivateKeyG1().modulus(), sim::cardPrivateKeyG1().exponent()};
    const Bytes data = fromHex("AA BB CC");
    const Bytes signature = sim::cardSignerG1()->sign(data);
    EXPECT_EQ(signature.size(), sim::cardSignerG1()->signatureLength());
    EXPECT_TRUE(sim::verifySignatureG1(key, data, signature));
    EXPECT_FALSE(sim::verifySignatureG1(key, fromHex("AA BB CD"), signature));
    EXPECT_FALSE(sim::verifySignatureG1(root(), data, signature));
    for (const std::size_t i : {std::size_t{0}, std::size_t{64}, std::size_t{127}}) {
        Bytes tampered = signature;
        tampered[i] ^= 0x80;
        EXPECT_FALSE(sim::verifySignatureG1(key, data, tampered)) << "byte " << i;
    }
    EXPECT_FALSE(sim::verifySignatureG1(key, data, Bytes(127)));
    EXPECT_FALSE(sim::verifySignatureG1({}, data, signature));
}

TEST(Signatures, areMadeOverSha1AndAreRepeatable)
{
    // SHA-1 of nothing, a well-known value.
    EXPECT_EQ(
        toHex(sim::cardSignerG1()->hash({})), "DA 39 A3 EE 5E 6B 4B 0D 32 55 BF EF 95 60 18 90 AF D8 07 09");
    EXPECT_EQ(sim::cardSignerG1()->sign({}), sim::RsaSigner(sim::cardPrivateKeyG1()).sign({}));
}

TEST(RsaKeys, refuseTextThatIsNoKeyOfTheRightSize)
{
    EXPECT_THROW(sim::RsaKey(""), std::runtime_error);
    EXPECT_THROW(
        sim::RsaKey("-----BEGIN RSA PRIVATE KEY-----\nAAAA\n-----END RSA PRIVATE KEY-----\n"),
        std::runtime_error);
}

} // namespace
