#include "TestPki.h"

#include "Nations.h"

#include <utility>

namespace sim {

namespace {

// Test keys, made for this simulator and published here. Never trust anything signed with them.
constexpr char RootPem[] = R"(-----BEGIN RSA PRIVATE KEY-----
MIICXgIBAAKBgQC6RAsEkUVUw7Axm/teowCrXsWSgZ7LicaeWzFPFzkY2c0wQI5B
XgosKOJ8oF8MQxYAqN8Im8mEAoPE07LSe1HUkVq1y8oeqQHbS3/sHpLxOC5A3OyY
OMTVS9bjMR5UUIi9054AiCms7d8aeyPOI0tf7o2S1USvlWWQ2kt939FJRQIDAQAB
AoGBAKELaZdGXvJdyz3pRhnZxx9j7mCwT3JdqeuKnwRp6MTyszSv7A7aVuM9ai0k
n2lDq4dgeo2/3CiV4AXSn37afrFYbMzWLJFvBXCz0pXtfCx8TrVy8H/innFcG19H
Bh6S2QrcCxaalsdpFi3zD1KxXlmdLi2akBkPTvkPrzpZfPsBAkEA2oouUFzFPFIp
AH+GsERHKAnn60qtml1RMloPJh58tE8ZkfIMe+eTyEy7lObor5fuJsgzlLV+BHWl
yEoXJ+tdBQJBANoxovp6kzly7Ul7cqwytRpMJH4AJd76UCCRhMrAo1jNGXXlEPEK
V6O26DiW8vB8erJFY4zHQQCLL0GyDpoL70ECQQCkBN+buvThP/y7/fp1otkQ6NZi
VssStwTw2HzULD+GCHP1gIf0GqtkwopqyB9NYqb//nQQIWMyL6Y8O7dDY7eNAkEA
yYmLlnzdu/SxxGvoMbHsocuu8UtFr73ZgRuoYnao6n8Xg1P/4ATDio6J1Kto3kS8
OCnrl778BXqKPc4vuo5HgQJAcmldJbEz6sJZjvgEuLGGRL23D5lD/5VHXpTDLwki
pIuQtVApWvLzMIfxgD/EKXPsq17SMlkhFeyGCLGs6Xeo6Q==
-----END RSA PRIVATE KEY-----)";

constexpr char MemberStatePem[] = R"(-----BEGIN RSA PRIVATE KEY-----
MIICXgIBAAKBgQCv7cvtwtI1574+DSEcakY/fjpDub4Yq530GUUcDYpQBDNoz4M8
5WeDDBBkxDE8nhvoojhPUcEe6nXMmY/hJB0Z3lKi+CrZIEkK6T86+0q9kLC6gzjG
8IuttUywe8NOJmH/HZmzwug69Tpta2gsr1x6PT0aAkGI1j0x7olQfKQJtwIDAQAB
AoGBAI11T3wmIpBlfnq2Y+FNMp7rCD5co5WCqMcVapRb7tLYDd5AvO3CJ7Efii77
8fsjxp0Pkud0fSw2qfGRqDcHqr1E1I6QHTY0tviAUVzz4m/zIJJ6karBOP8vm8qe
vgEIeb9XUXAG0hCVUlvHklzO8mwyXG72i5Pz2+PLQT6CVMuBAkEA1VD9DAbQU7OJ
dQDb9Plj+Cmyd0O5XNql2KgpAwYLfD5wprfpicxsXHlNeSq1WoF23YzOjDgRRTM5
S7ppNe4LTwJBANMhp+ux5c/SzvQFVNsGmFW3i741TxabiWTjDR015Y2FawPM9jdj
b+MWdzn0OWoAYq9bkFpuTuDUEWWSf+EkYRkCQQCskXpE8nYyYHoBF5LZ2a9QIZto
9HbOcWvdnByhf5BnELRdi0b43VGEdfWA4lYYQ8f/b1vg/7KpAsmFQ+a9ZDftAkEA
mydTgGiGSrhPb5Hvbtmk3vD4V7pTOXjpeeNFAt9Vpy+RmgRoOAHx+j7LNSKdgqFv
5A/0wA/qFVyiwDLtmOUkGQJAS4pCWhpAYQz8laF1n0/04/z4p6zRnZikpaJDiUqA
BSc9eCTevdIGZ+PDxFnFu9Yy/zSW/y52N/r/j/hgJT22kQ==
-----END RSA PRIVATE KEY-----)";

constexpr char CardPem[] = R"(-----BEGIN RSA PRIVATE KEY-----
MIICXgIBAAKBgQDNUWwOo2pqa162wJ7NaVuYcB54Ky9EKHdlmsEF35ZUhRbxigBT
oCwF9MwPrcfKKZBEspgfna38jJsghEUGZw7zO7vYrMu7m6ZLIcHJY1yNGPVZ8gVT
1N8jnVWdWiDdEbL5YRIckEfoyPq8a1jOMUYAmNtgq9crq9c22cKOY1ZbFQIDAQAB
AoGAVBhkdP50CNCfg6UTpjjgHmjV4gx2GKmmdcRUCS7SKR42DoqipZ32Sh5BMq7Q
JTqu76Ri8Jgp+kYxB7mFeCDgGv4ClNiIZf/yJPFbf5S+w14x/FfTmxMp3yrVvH7W
RCfmozZ31EnwEYXmiE7cr4v+YagovwqL4th40MWOS+jHZQUCQQD1JcsKIK0iK7wK
hELmcDSaCpSzyKC7XPr2lkCdvNU778rOoj2oDL6eSCQfgxo4zLVLmabJm2QFN2SJ
CIVZLf/XAkEA1mg/rLVQLkTi2VKESFozWYxIbOvAQ0fdqkvRsQGDnQKVF9RpVBco
i7nU2h3MYPEtQVnOEhS90JvwDEeKOe9O8wJBANoKHUcKvTLxVzS7Yo13KzH/SzeE
sIE1N/nutdYWSEohA286GkDH5Rr+6zIj90ShvnZZWWFjlliVZhQDwicJpM0CQQDG
6pz4nJaw9pQHz7iOb7DoSXAALZCIWypaDlGTCLaUeorcOuMlcv7Y8yV43uB4qAi2
cpzuxXN9EM9adRzWtyDlAkEAiMFs1/DukWuvFo5omE2jpN02yewg70s3ue33+DId
EPmAW2AqF3CkFhLDzuWKpURMjnNSjydEvf27M6gvB+IcOg==
-----END RSA PRIVATE KEY-----)";

/// Additional information in the key identifiers: marks test keys.
constexpr std::uint32_t TestKeyInfo = 0x544B;
constexpr std::uint32_t KeyIssuedByAuthority = 0x01;

/// Bytes of the certificate's content that travel inside the signature block.
constexpr std::size_t RecoveredLength = 106;

Bytes rootId()
{
    return testKeyId(RootNation, "EC", 0);
}

} // namespace

void requireFieldLength(const Bytes& field, std::size_t length)
{
    if (field.size() != length) {
        throw std::invalid_argument("certificate field of a wrong length");
    }
}

Bytes makeCertificateG1(const RsaKey& issuer, const CertificateFieldsG1& fields)
{
    requireFieldLength(fields.authority, KeyIdLength);
    requireFieldLength(fields.holder, KeyIdLength);
    requireFieldLength(fields.modulus, RsaKey::Length);
    requireFieldLength(fields.exponent, RsaKey::ExponentLength);

    Bytes content;
    appendU8(content, 0x01); // certificate profile
    appendBytes(content, fields.authority);
    appendBytes(content, AidG1);
    appendU8(content, static_cast<std::uint32_t>(fields.equipment));
    appendU32(content, fields.endOfValidity);
    appendBytes(content, fields.holder);
    appendBytes(content, fields.modulus);
    appendBytes(content, fields.exponent);

    // ISO 9796-2 with partial message recovery, trailer BC.
    Bytes block;
    appendU8(block, 0x6A);
    appendBytes(block, slice(content, 0, RecoveredLength));
    appendBytes(block, sha1(content));
    appendU8(block, 0xBC);

    Bytes certificate = issuer.privateOperation(block);
    appendBytes(certificate, slice(content, RecoveredLength, content.size() - RecoveredLength));
    appendBytes(certificate, fields.authority);
    return certificate;
}

const RsaKey& rootPrivateKeyG1()
{
    static const RsaKey key(RootPem);
    return key;
}

const RsaKey& memberStatePrivateKeyG1()
{
    static const RsaKey key(MemberStatePem);
    return key;
}

const RsaKey& cardPrivateKeyG1()
{
    static const RsaKey key(CardPem);
    return key;
}

Bytes rootKeyG1()
{
    Bytes blob = rootId();
    appendBytes(blob, rootPrivateKeyG1().modulus());
    appendBytes(blob, rootPrivateKeyG1().exponent());
    return blob;
}

Bytes testKeyId(std::uint8_t nation, std::string alpha, std::uint32_t serial)
{
    alpha.resize(3, ' ');
    Bytes id;
    appendU8(id, nation);
    id.insert(id.end(), alpha.begin(), alpha.end());
    appendU8(id, serial);
    appendU16(id, TestKeyInfo);
    appendU8(id, KeyIssuedByAuthority);
    return id;
}

Bytes memberStateIdG1(std::uint8_t nation)
{
    return testKeyId(nation, nationAlpha(nation), 1);
}

Bytes caCertificateG1(std::uint8_t nation)
{
    CertificateFieldsG1 fields;
    fields.authority = rootId();
    fields.equipment = Equipment::MemberState;
    fields.holder = memberStateIdG1(nation);
    fields.modulus = memberStatePrivateKeyG1().modulus();
    fields.exponent = memberStatePrivateKeyG1().exponent();
    return makeCertificateG1(rootPrivateKeyG1(), fields);
}

Bytes cardCertificateG1(
    std::uint8_t nation, Equipment equipment, const Bytes& extendedSerialNumber, std::uint32_t endOfValidity)
{
    CertificateFieldsG1 fields;
    fields.authority = memberStateIdG1(nation);
    fields.equipment = equipment;
    fields.endOfValidity = endOfValidity;
    fields.holder = extendedSerialNumber;
    fields.modulus = cardPrivateKeyG1().modulus();
    fields.exponent = cardPrivateKeyG1().exponent();
    return makeCertificateG1(memberStatePrivateKeyG1(), fields);
}

std::shared_ptr<const Signer> cardSignerG1()
{
    static const auto signer = std::make_shared<const RsaSigner>(cardPrivateKeyG1());
    return signer;
}

} // namespace sim
