#include "OtherCard.h"

#include "Certificates.h"

#include <simulator/TestPki.h>
#include <support/DownloadScript.h>

namespace test {

namespace {

// Made for these tests. Never trust anything signed with it.
constexpr char otherRsaPem[] = R"(-----BEGIN RSA PRIVATE KEY-----
MIICWwIBAAKBgQDDUceBVO9n0VhRfGCAQb7a7NlfJNOEI497OLbG6y7ahyOXLvbr
o0zixj8dqLg0ZAr64QXKWwbQcMqpYW5iIz2LCWWjRjKwBA+iiI+MZbT/J44Iipa1
wcjIrtlULMqNx+TDsStjMTTmI0okY+mq6TzyWemxE534cT495YI1T8tb5QIDAQAB
AoGARJOX+n65t7e2zJVgxGdQ/UifYVpqsUBTBi55bgnw32UHR/ODWmRxgEWer2kn
k610dXVANTYUhGa1oRbGTMqWtnc3bSnTYJbsAX68WOUFWklmOeeoBF1C/6Rc41O5
ImBVvyMckWZbWLdnieFlleZmmF2CqpW9KvGwwJXMgGPcGsECQQDl2M0bbv0NrA8k
xjvt1w5dYGe+idR7sXEfw5dWo4KERGNon04inRHCpoHOqdEb3/qDsNurVEEPWlzs
uThnGV5pAkEA2Ys683bWvTJfq3WQoB3ajW1AhHgWBGP3EAZSLgRxOZywMzvcatxI
2qlzWwYjllpKGSoUfCk41I3O4B5iyw0aHQJABU2DLebZn78gelC4gTw88JqQyiyT
4matnXX9v9n14OdTA87pFpNZHYyJ4iK42FPKi89AwisndRs4mZ2MV5SWQQJAXFG9
vrxb/QZ3myfVLF3+9a27h3v+u/ZATsif729rLWvVSqjIrYC2WjU3AxXj3FaMw4kc
EGTd/TYA6RN8EXeJ8QJAWxtpt46ddj6VR4jkQrfv2ekbRWDeXn4arDIJGoCtcOgh
JYnm51OmprlwTf8PELFF05EmWOOKdQESYBFscN6jrQ==
-----END RSA PRIVATE KEY-----)";

constexpr int serialNumberAt = 1; // in EF_ICC

/// The certificate of the same holder for another key and card.
QByteArray cardCertificateG1(const QByteArray& certificate)
{
    const sim::RsaKey& issuer = sim::memberStatePrivateKeyG1();
    QByteArray content = with(contentG1(certificate, issuer), placesG1::holder, otherSerialNumber());
    content = with(content, placesG1::modulus, arrayOf(otherRsaKey().modulus()));
    return certificateG1(content, issuer);
}

QByteArray cardCertificateG2(const QByteArray& certificate)
{
    const QByteArray named = with(certificate, placesG2::holder, otherSerialNumber());
    return changedG2(named, memberStateKeyG2(), placesG2::point, arrayOf(otherEcKey().publicPoint()));
}

} // namespace

const sim::RsaKey& otherRsaKey()
{
    static const sim::RsaKey key(otherRsaPem);
    return key;
}

const sim::EcKey& otherEcKey()
{
    static const sim::EcKey key =
        sim::EcKey::fromLabel(sim::Curve::NistP256, "test key of another card for signatures");
    return key;
}

QByteArray otherSerialNumber()
{
    return QByteArray::fromHex("0102030405240154");
}

Image otherCard(Image image)
{
    const sim::RsaSigner rsa(otherRsaKey());
    const sim::EcSigner ec(otherEcKey());
    const Record* data = nullptr;
    for (Record& record : image.records) {
        if (record.type == signatureG1)
            record.payload = arrayOf(rsa.sign(test::bytes(data->payload)));
        else if (record.type == signatureG2)
            record.payload = arrayOf(ec.sign(test::bytes(data->payload)));
        else if (record.fid == 0x0002)
            record.payload = with(record.payload, serialNumberAt, otherSerialNumber());
        else if (record.fid == 0xC100 && record.type == dataG1)
            record.payload = cardCertificateG1(record.payload);
        else if (record.fid == 0xC100 || record.fid == 0xC101)
            record.payload = cardCertificateG2(record.payload);
        data = &record;
    }
    return image;
}

} // namespace test
