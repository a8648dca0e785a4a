#include "platform/net/FtpWriteStream.h"
#include "platform/core/FileManager.h"
#include "platform/net/CertificateKey.h"
#include "platform/net/CurlMulti.h"
#include "platform/net/NetworkConnections.h"

#include "support/FtpServer.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <pwd.h>
#include <random>
#include <unistd.h>

using net::FtpWriteStream;
using net::StreamStatus;
using net::URL;

namespace {

constexpr long kChunk = 32768;
constexpr unsigned kAllEvents = net::kStreamEventOpenCompleted | net::kStreamEventCanAcceptBytes
    | net::kStreamEventErrorOccurred | net::kStreamEventEndEncountered;

std::string randomBytes(std::size_t count)
{
    std::mt19937 generator(12345);
    std::string bytes(count, '\0');
    for (auto& byte : bytes)
        byte = char(generator());
    return bytes;
}

// Compares without printing megabytes of binary data.
testing::AssertionResult sameBytes(const std::string& actual, const std::string& expected)
{
    if (actual == expected)
        return testing::AssertionSuccess();
    auto mismatch = std::mismatch(actual.begin(), actual.end(), expected.begin(), expected.end());
    return testing::AssertionFailure() << actual.size() << " bytes instead of " << expected.size()
                                       << ", first difference at " << (mismatch.first - actual.begin());
}

// Plays the part of the export engine: on every CanAcceptBytes it writes
// the next chunk of the file (keeping what was not taken), and closes the
// stream once everything is written.
class Uploader {
public:
    Uploader(net::CurlMulti& network, const std::string& url, std::string data = {})
        : m_data(std::move(data))
    {
        auto parsed = URL::fromString(url);
        if (parsed)
            stream = FtpWriteStream::createWithFTPURL(*parsed, network);
    }

    bool start(const net::FtpSecurity& security = {})
    {
        if (!stream || !stream->setClient(kAllEvents, &Uploader::onEvent, this))
            return false;
        stream->setSecurity(security);
        stream->scheduleWithRunLoop();
        return stream->open();
    }

    int count(unsigned event) const { return int(std::count(events.begin(), events.end(), event)); }
    bool heard(unsigned event) const { return count(event) > 0; }
    std::size_t sent() const { return m_sent; }

    std::shared_ptr<FtpWriteStream> stream;
    std::vector<unsigned> events;
    // Never close: keeps writing (the data over and over) until an error.
    bool endless = false;
    // Lets go of the stream right after closing it.
    bool dropOnClose = false;

private:
    static void onEvent(FtpWriteStream* stream, unsigned event, void* info)
    {
        auto& self = *static_cast<Uploader*>(info);
        self.events.push_back(event);
        if (event == net::kStreamEventCanAcceptBytes)
            self.writeNextChunk(*stream);
    }

    void writeNextChunk(FtpWriteStream& target)
    {
        if (m_sent == m_data.size() && endless)
            m_sent = 0;
        if (m_sent == m_data.size()) {
            target.close();
            if (dropOnClose)
                stream.reset();
            return;
        }
        long length = std::min<long>(kChunk, long(m_data.size() - m_sent));
        long written = target.write(reinterpret_cast<const std::uint8_t*>(m_data.data() + m_sent), length);
        if (written > 0)
            m_sent += std::size_t(written);
    }

    std::string m_data;
    std::size_t m_sent = 0;
};

class FtpWriteStreamTest : public testing::Test {
protected:
    explicit FtpWriteStreamTest(const FtpServer::Options& options = {})
        : server(options)
    {
    }
    void SetUp() override { ASSERT_TRUE(server.isRunning()) << server.log(); }

    std::string serverFile(const std::string& name) const
    {
        return core::FileManager::contentsAtPath(server.directory() + "/" + name).value_or("");
    }
    bool serverHas(const std::string& name) const { return std::filesystem::exists(server.directory() + "/" + name); }
    bool serverDirectoryEmpty() const { return std::filesystem::is_empty(server.directory()); }

    // The upload is finished once curl has let go of the closed stream:
    // its owner drops it, so the stream's self-reference is all that holds it.
    bool runUntilFinished(Uploader& uploader)
    {
        std::weak_ptr<FtpWriteStream> watch = uploader.stream;
        if (!clock.runUntil([&] { return watch.lock()->status() == StreamStatus::Closed; }))
            return false;
        uploader.stream.reset();
        return clock.runUntil([&] { return watch.expired(); });
    }

    int serverLogCount(const std::string& text) const
    {
        std::string log = server.log();
        int count = 0;
        for (auto at = log.find(text); at != std::string::npos; at = log.find(text, at + 1))
            ++count;
        return count;
    }

    FtpServer server;
    VirtualClock clock;
    LogCapture log;
    net::NetworkConnections network{testLoop()};
};

TEST_F(FtpWriteStreamTest, AFileOfSeveralMegabytesArrivesByteForByte)
{
    std::string data = randomBytes(5 * 1024 * 1024 + 12345);
    Uploader uploader(network.curl(), server.url("/note.aif"), data);
    ASSERT_TRUE(uploader.start());
    EXPECT_EQ(uploader.stream->status(), StreamStatus::Opening);

    ASSERT_TRUE(runUntilFinished(uploader)) << server.log();
    EXPECT_TRUE(sameBytes(serverFile("note.aif"), data));
    ASSERT_FALSE(uploader.events.empty());
    EXPECT_EQ(uploader.events.front(), net::kStreamEventOpenCompleted);
    EXPECT_EQ(uploader.count(net::kStreamEventOpenCompleted), 1);
    EXPECT_FALSE(uploader.heard(net::kStreamEventErrorOccurred));
    EXPECT_FALSE(uploader.heard(net::kStreamEventEndEncountered));
}

TEST_F(FtpWriteStreamTest, ExactlyOneChunkAndAnEmptyFileArriveWhole)
{
    std::string data = randomBytes(kChunk);
    Uploader oneChunk(network.curl(), server.url("/chunk.aif"), data);
    // Closed before the server has even accepted the upload.
    Uploader empty(network.curl(), server.url("/empty.aif"));
    ASSERT_TRUE(oneChunk.start());
    ASSERT_TRUE(empty.start());
    empty.stream->close();
    // Until the server has confirmed the (empty) file.
    EXPECT_EQ(empty.stream->status(), StreamStatus::Writing);

    ASSERT_TRUE(runUntilFinished(oneChunk)) << server.log();
    ASSERT_TRUE(runUntilFinished(empty)) << server.log();
    EXPECT_TRUE(sameBytes(serverFile("chunk.aif"), data));
    ASSERT_TRUE(serverHas("empty.aif"));
    EXPECT_EQ(serverFile("empty.aif"), "");
    EXPECT_TRUE(empty.events.empty());
}

TEST_F(FtpWriteStreamTest, AFullBufferTakesOnlyWhatFitsAndNothingBeforeOpenOrAfterClose)
{
    std::string data = randomBytes(FtpWriteStream::kBufferCapacity * 2 + 100);
    auto url = URL::fromString(server.url("/big.aif"));
    ASSERT_TRUE(url);
    auto stream = FtpWriteStream::createWithFTPURL(*url, network.curl());
    auto* bytes = reinterpret_cast<const std::uint8_t*>(data.data());
    EXPECT_EQ(stream->write(bytes, 10), 0);
    ASSERT_TRUE(stream->open());
    EXPECT_FALSE(stream->open());
    EXPECT_EQ(stream->write(bytes, 10), 0);
    ASSERT_TRUE(clock.runUntil([&] { return stream->status() == StreamStatus::Open; })) << server.log();

    long first = stream->write(bytes, long(data.size()));
    EXPECT_EQ(first, long(FtpWriteStream::kBufferCapacity));
    EXPECT_EQ(stream->write(bytes + first, long(data.size()) - first), 0);
    std::size_t sent = std::size_t(first);
    ASSERT_TRUE(clock.runUntil([&] {
        long written = stream->write(bytes + sent, long(data.size() - sent));
        EXPECT_GE(written, 0);
        sent += std::size_t(std::max(written, 0L));
        return sent == data.size();
    }));
    stream->close();
    EXPECT_LT(stream->write(bytes, 10), 0);
    EXPECT_FALSE(stream->setClient(kAllEvents, nullptr, nullptr));

    std::weak_ptr<FtpWriteStream> watch = stream;
    stream.reset();
    ASSERT_TRUE(clock.runUntil([&] { return watch.expired(); }));
    EXPECT_TRUE(sameBytes(serverFile("big.aif"), data));
}

// Room is offered again at once only while the client takes something: a
// client that writes nothing is not called over and over.
TEST_F(FtpWriteStreamTest, AClientThatTakesNothingHearsOfRoomOnce)
{
    auto url = URL::fromString(server.url("/idle.aif"));
    ASSERT_TRUE(url);
    auto stream = FtpWriteStream::createWithFTPURL(*url, network.curl());
    int offers = 0;
    auto count = [](FtpWriteStream*, unsigned, void* info) { ++*static_cast<int*>(info); };
    ASSERT_TRUE(stream->setClient(net::kStreamEventCanAcceptBytes, count, &offers));
    stream->scheduleWithRunLoop();
    ASSERT_TRUE(stream->open());
    ASSERT_TRUE(clock.runUntil([&] { return offers > 0; })) << server.log();
    // Offers are posted to the loop only by the stream's own steps, so
    // the loop running dry shows there is no other.
    clock.advance(1);
    EXPECT_EQ(offers, 1);

    // A write of its own accord, outside any event, leaves room: said once.
    std::string data = randomBytes(1000);
    EXPECT_EQ(stream->write(reinterpret_cast<const std::uint8_t*>(data.data()), 1000), 1000);
    clock.advance(1);
    EXPECT_EQ(offers, 2);

    stream->close();
    std::weak_ptr<FtpWriteStream> watch = stream;
    stream.reset();
    ASSERT_TRUE(clock.runUntil([&] { return watch.expired(); }));
    EXPECT_TRUE(sameBytes(serverFile("idle.aif"), data));
}

TEST_F(FtpWriteStreamTest, AWrongPasswordIsTheServersRefusal)
{
    Uploader uploader(network.curl(),
                      "ftp://" + server.user() + ":wrong@127.0.0.1:" + std::to_string(server.port()) + "/x.aif",
                      randomBytes(1000));
    ASSERT_TRUE(uploader.start());
    ASSERT_TRUE(clock.runUntil([&] { return uploader.heard(net::kStreamEventErrorOccurred); })) << server.log();
    EXPECT_EQ(uploader.stream->status(), StreamStatus::Error);
    EXPECT_EQ(uploader.stream->error().value().code, 530);
    EXPECT_LT(uploader.stream->write(reinterpret_cast<const std::uint8_t*>("x"), 1), 0);
    EXPECT_FALSE(uploader.heard(net::kStreamEventOpenCompleted));
    EXPECT_TRUE(serverDirectoryEmpty());
    // Closing after the error is allowed and changes nothing: still an error.
    uploader.stream->close();
    EXPECT_EQ(uploader.stream->status(), StreamStatus::Error);
}

TEST_F(FtpWriteStreamTest, NoServerOnThePortIsAnError)
{
    int port = server.port();
    server.kill();
    Uploader uploader(network.curl(), "ftp://voice:notes@127.0.0.1:" + std::to_string(port) + "/x.aif",
                      randomBytes(1000));
    ASSERT_TRUE(uploader.start());
    ASSERT_TRUE(clock.runUntil([&] { return uploader.heard(net::kStreamEventErrorOccurred); }));
    EXPECT_EQ(uploader.stream->status(), StreamStatus::Error);
    EXPECT_NE(uploader.stream->error().value().code, 0);
    EXPECT_EQ(uploader.stream->error().value().kind, core::Error::Kind::NoServer);
    EXPECT_EQ(log.count("FTP upload to ftp://127.0.0.1:" + std::to_string(port) + "/x.aif failed"), 1);
}

TEST_F(FtpWriteStreamTest, AServerThatDiesMidTransferIsAnError)
{
    Uploader uploader(network.curl(), server.url("/note.aif"), randomBytes(std::size_t(4) * 1024 * 1024));
    uploader.endless = true;
    ASSERT_TRUE(uploader.start());
    ASSERT_TRUE(clock.runUntil([&] {
        return serverHas("note.aif")
            && std::filesystem::file_size(server.directory() + "/note.aif") > std::uintmax_t(1024) * 1024;
    })) << server.log();
    server.kill();
    ASSERT_TRUE(clock.runUntil([&] { return uploader.heard(net::kStreamEventErrorOccurred); }));
    EXPECT_EQ(uploader.stream->status(), StreamStatus::Error);
    EXPECT_NE(uploader.stream->error().value().code, 0);
    EXPECT_LT(uploader.stream->write(reinterpret_cast<const std::uint8_t*>("x"), 1), 0);
}

TEST_F(FtpWriteStreamTest, AServerThatStopsAnsweringMidTransferTimesOut)
{
    Uploader uploader(network.curl(), server.url("/note.aif"), randomBytes(std::size_t(4) * 1024 * 1024));
    uploader.endless = true;
    ASSERT_TRUE(uploader.start());
    ASSERT_TRUE(clock.runUntil([&] { return serverHas("note.aif"); }, 60)) << server.log();
    server.freeze();
    // The stall limit is curl's 20 s of real time; the bound only catches
    // an upload that never ends, and leaves a busy machine its slack.
    ASSERT_TRUE(clock.runUntil([&] { return uploader.heard(net::kStreamEventErrorOccurred); }, 120));
    EXPECT_EQ(uploader.stream->status(), StreamStatus::Error);
    constexpr int kCurlTimedOut = 28; // CURLE_OPERATION_TIMEDOUT
    EXPECT_EQ(uploader.stream->error().value().code, kCurlTimedOut) << server.log();
}

// A run of the application that ends mid-upload ends the upload as failed
// (the stream lets go of itself), and leaves nothing that the next run's
// uploads would meet.
TEST_F(FtpWriteStreamTest, ARunThatEndsMidUploadEndsItAsFailedAndTheNextRunUploads)
{
    std::optional<net::NetworkConnections> run(std::in_place, testLoop());
    Uploader abandoned(run->curl(), server.url("/first.aif"), randomBytes(std::size_t(4) * 1024 * 1024));
    abandoned.endless = true;
    std::weak_ptr<FtpWriteStream> stream = abandoned.stream;
    ASSERT_TRUE(abandoned.start());
    ASSERT_TRUE(clock.runUntil([&] { return serverHas("first.aif"); })) << server.log();
    EXPECT_EQ(run->curl().transferCount(), 1u);
    abandoned.stream->close();
    run.reset();
    EXPECT_EQ(log.count("FTP upload to"), 1);
    abandoned.stream.reset();
    EXPECT_TRUE(stream.expired());

    Uploader next(network.curl(), server.url("/next.aif"), "hello");
    ASSERT_TRUE(next.start());
    ASSERT_TRUE(runUntilFinished(next)) << server.log();
    EXPECT_EQ(serverFile("next.aif"), "hello");
}

// A server whose quota ran out takes the file and then refuses it: the
// upload ends in an error with the server's words, never as Closed, for
// files within the stream's buffer and beyond it.
TEST_F(FtpWriteStreamTest, AFileTheServerRefusesAfterTakingItIsAnError)
{
    FtpServer full("voice", "notes", FtpServer::Quota::Exceeded);
    ASSERT_TRUE(full.isRunning()) << full.log();
    for (std::size_t size : {std::size_t(1000), FtpWriteStream::kBufferCapacity * 3}) {
        Uploader uploader(network.curl(), full.url("/note.aif"), randomBytes(size));
        ASSERT_TRUE(uploader.start());
        ASSERT_TRUE(clock.runUntil([&] { return uploader.heard(net::kStreamEventErrorOccurred); })) << full.log();
        EXPECT_EQ(uploader.sent(), size);
        EXPECT_EQ(uploader.stream->status(), StreamStatus::Error) << size;
        EXPECT_EQ(uploader.stream->error().value().code, 552);
        EXPECT_NE(uploader.stream->error().value().words.find(FtpServer::kQuotaRefusal), std::string::npos)
            << uploader.stream->error().value().words;
        EXPECT_FALSE(std::filesystem::exists(full.directory() + "/note.aif"));
    }
}

// A line break in the login would end the USER or PASS command and start
// another: refused before anything reaches the server.
TEST_F(FtpWriteStreamTest, ALoginWithLineBreaksNeverReachesTheServer)
{
    std::string address = "127.0.0.1:" + std::to_string(server.port()) + "/x.aif";
    EXPECT_FALSE(URL::fromString("ftp://voice\r\nDELE x:notes@" + address));
    EXPECT_FALSE(URL::fromString("ftp://voice:notes\r\nMKD evil@" + address));

    // Encoded, they would be decoded into the commands: no stream is made.
    for (const char* login : {"voice:notes%0D%0AMKD%20evil", "voice%0AMKD%20evil:notes", "voice:no%00tes"})
        EXPECT_FALSE(Uploader(network.curl(), "ftp://" + std::string(login) + "@" + address, randomBytes(1000)).stream)
            << login;
    EXPECT_FALSE(Uploader(network.curl(), "ftp://voice:notes@127.0.0.1/a%0D%0ADELE%20x/x.aif").stream);
    // The one session is the check that the server was up.
    EXPECT_LE(serverLogCount("FTP session opened"), 1) << server.log();
    EXPECT_EQ(serverLogCount("USER"), 0) << server.log();
    EXPECT_TRUE(serverDirectoryEmpty());
}

TEST_F(FtpWriteStreamTest, ADoubleSlashPathStoresInTheLoginDirectory)
{
    std::string data = randomBytes(70000);
    Uploader uploader(network.curl(), server.url("//login-dir.aif"), data);
    ASSERT_TRUE(uploader.start());
    ASSERT_TRUE(runUntilFinished(uploader));
    EXPECT_TRUE(sameBytes(serverFile("login-dir.aif"), data));
    // Going to the server's root first would show as a change of directory.
    EXPECT_EQ(server.log().find(" CWD "), std::string::npos) << server.log();
}

TEST_F(FtpWriteStreamTest, TheFileIsCompletedWhenTheOwnerLetsGoRightAfterClose)
{
    std::string data = randomBytes(std::size_t(3) * 1024 * 1024);
    Uploader uploader(network.curl(), server.url("/note.aif"), data);
    uploader.dropOnClose = true;
    std::weak_ptr<FtpWriteStream> watch = uploader.stream;
    ASSERT_TRUE(uploader.start());
    ASSERT_TRUE(clock.runUntil([&] { return watch.expired(); })) << server.log();
    EXPECT_FALSE(uploader.stream);
    EXPECT_TRUE(sameBytes(serverFile("note.aif"), data));
}

// On a kept connection curl could wait for nothing until its connect
// timeout; each upload has a session of its own, ended when it is done.
TEST_F(FtpWriteStreamTest, UploadsOneAfterAnotherEachHaveTheirOwnSession)
{
    std::string data = randomBytes(100000);
    for (const char* name : {"/first.aif", "/second.aif", "/third.aif"}) {
        Uploader uploader(network.curl(), server.url(name), data);
        ASSERT_TRUE(uploader.start());
        ASSERT_TRUE(runUntilFinished(uploader)) << server.log();
        EXPECT_TRUE(sameBytes(serverFile(std::string(name).substr(1)), data)) << name;
    }
    EXPECT_EQ(serverLogCount("USER 'voice' logged in"), 3);
    EXPECT_EQ(serverLogCount("[voice] FTP session closed"), 3) << server.log();
}

// The upload fails as the given kind, having sent nothing of the login.
testing::AssertionResult failsBeforeTheLogin(Uploader& uploader, VirtualClock& clock, FtpServer& server,
                                             core::Error::Kind kind)
{
    if (!clock.runUntil([&] { return uploader.heard(net::kStreamEventErrorOccurred); }))
        return testing::AssertionFailure() << "no error; the server's log:\n" << server.log();
    if (const auto& error = uploader.stream->error(); !error || error->kind != kind)
        return testing::AssertionFailure()
            << "failed as " << (error ? int(error->kind) : -1) << ": " << (error ? error->words : "");
    // Commands as pyftpdlib ("<- USER") and vsftpd ("\"USER") log them.
    for (const char* command : {"<- USER", "<- PASS", "\"USER", "\"PASS"}) {
        if (server.log().find(command) != std::string::npos)
            return testing::AssertionFailure() << "the login was sent:\n" << server.log();
    }
    return testing::AssertionSuccess();
}

// Servers with a self-signed certificate: pyftpdlib and vsftpd offering
// TLS, and vsftpd requiring it.
struct TlsPeer {
    const char* name;
    FtpServer::Software software;
    FtpServer::Encryption encryption;
};

class EncryptedUploadTest : public FtpWriteStreamTest, public testing::WithParamInterface<TlsPeer> {
protected:
    EncryptedUploadTest()
        : FtpWriteStreamTest({GetParam().software, GetParam().encryption})
    {
    }
    net::FtpSecurity pinned() const { return {true, server.keyFingerprint()}; }
};

INSTANTIATE_TEST_SUITE_P(
    Servers, EncryptedUploadTest,
    testing::Values(TlsPeer{"pyftpdlib", FtpServer::Software::Pyftpdlib, FtpServer::Encryption::Offered},
                    TlsPeer{"vsftpd", FtpServer::Software::Vsftpd, FtpServer::Encryption::Offered},
                    TlsPeer{"vsftpdRequiringTls", FtpServer::Software::Vsftpd, FtpServer::Encryption::Required}),
    [](const auto& info) { return std::string(info.param.name); });

// The system's authorities do not vouch for it: the login stays here, and
// the key the server showed comes back for the person to compare.
TEST_P(EncryptedUploadTest, AnUnverifiedCertificateStopsBeforeTheLoginAndShowsItsKey)
{
    Uploader uploader(network.curl(), server.url("/note.aif"), randomBytes(1000));
    ASSERT_TRUE(uploader.start());
    ASSERT_TRUE(failsBeforeTheLogin(uploader, clock, server, core::Error::Kind::CertificateUntrusted));
    EXPECT_EQ(uploader.stream->presentedKey(), server.keyFingerprint());
    EXPECT_FALSE(serverHas("note.aif"));
}

TEST_P(EncryptedUploadTest, ThePinnedKeyCarriesTheLoginAndTheFileEncrypted)
{
    std::string data = randomBytes(3 * 1024 * 1024 + 7);
    Uploader uploader(network.curl(), server.url("/note.aif"), data);
    ASSERT_TRUE(uploader.start(pinned()));
    ASSERT_TRUE(clock.runUntil([&] { return uploader.stream->status() == StreamStatus::Closed; })) << server.log();
    EXPECT_TRUE(uploader.stream->isEncrypted());
    EXPECT_TRUE(sameBytes(serverFile("note.aif"), data));
}

// A new key on the server (a new certificate, or another machine on its
// address) is refused, never taken silently; its key is shown.
TEST_P(EncryptedUploadTest, AnotherKeyThanThePinnedOneIsRefusedBeforeTheLogin)
{
    std::string trusted = server.keyFingerprint();
    ASSERT_TRUE(server.restart(GetParam().encryption)) << server.log();
    ASSERT_NE(server.keyFingerprint(), trusted);
    Uploader uploader(network.curl(), server.url("/note.aif"), randomBytes(1000));
    ASSERT_TRUE(uploader.start({true, trusted}));
    ASSERT_TRUE(failsBeforeTheLogin(uploader, clock, server, core::Error::Kind::CertificateChanged));
    EXPECT_EQ(uploader.stream->presentedKey(), server.keyFingerprint());
}

// Trusted once, then the server offers no TLS at all: nothing goes in clear.
TEST_P(EncryptedUploadTest, AServerThatDropsTlsIsNotUsedInClear)
{
    std::string trusted = server.keyFingerprint();
    ASSERT_TRUE(server.restart(FtpServer::Encryption::None)) << server.log();
    Uploader uploader(network.curl(), server.url("/note.aif"), randomBytes(1000));
    ASSERT_TRUE(uploader.start({true, trusted}));
    ASSERT_TRUE(failsBeforeTheLogin(uploader, clock, server, core::Error::Kind::EncryptionDropped));
}

class VsftpdTest : public FtpWriteStreamTest {
protected:
    VsftpdTest()
        : FtpWriteStreamTest({FtpServer::Software::Vsftpd})
    {
    }
};

// Asking for TLS costs nothing where there is none: the upload goes on in clear.
TEST_F(VsftpdTest, WithoutTlsTheFileGoesInClearIntoTheFolderAsked)
{
    ASSERT_TRUE(std::filesystem::create_directories(server.directory() + "/notes/2026"));
    ASSERT_EQ(::chown((server.directory() + "/notes").c_str(), ::getpwnam(FtpServer::kVsftpdUser)->pw_uid, 0), 0);
    ASSERT_EQ(::chown((server.directory() + "/notes/2026").c_str(), ::getpwnam(FtpServer::kVsftpdUser)->pw_uid, 0), 0);
    std::string data = randomBytes(100000);
    Uploader uploader(network.curl(), server.url("/notes/2026/note.aif"), data);
    ASSERT_TRUE(uploader.start());
    ASSERT_TRUE(clock.runUntil([&] { return uploader.stream->status() == StreamStatus::Closed; })) << server.log();
    EXPECT_FALSE(uploader.stream->isEncrypted());
    EXPECT_TRUE(sameBytes(serverFile("notes/2026/note.aif"), data));
}

TEST_F(VsftpdTest, AMissingFolderIsReportedAndNotMade)
{
    Uploader uploader(network.curl(), server.url("/missing/note.aif"), randomBytes(1000));
    ASSERT_TRUE(uploader.start());
    ASSERT_TRUE(clock.runUntil([&] { return uploader.heard(net::kStreamEventErrorOccurred); })) << server.log();
    EXPECT_EQ(uploader.stream->error().value().kind, core::Error::Kind::NoFolder)
        << uploader.stream->error().value().words;
    EXPECT_FALSE(serverHas("missing"));
}

TEST_F(VsftpdTest, AWrongPasswordIsARefusedLogin)
{
    Uploader uploader(network.curl(),
                      "ftp://" + std::string(FtpServer::kVsftpdUser) + ":wrong@" + server.host() + "/note.aif",
                      randomBytes(1000));
    ASSERT_TRUE(uploader.start());
    ASSERT_TRUE(clock.runUntil([&] { return uploader.heard(net::kStreamEventErrorOccurred); })) << server.log();
    EXPECT_EQ(uploader.stream->error().value().kind, core::Error::Kind::LoginRefused)
        << uploader.stream->error().value().words;
}

// It refuses AUTH and still wants an encrypted login: no way to agree.
TEST(FtpDemandingServerTest, AServerThatWantsEncryptionItCannotAgreeOnSaysSo)
{
    VirtualClock clock;
    LogCapture log;
    net::NetworkConnections network{testLoop()};
    FtpServer server({FtpServer::Software::Pyftpdlib, FtpServer::Encryption::Demanded});
    ASSERT_TRUE(server.isRunning()) << server.log();
    Uploader uploader(network.curl(), server.url("/note.aif"), randomBytes(1000));
    ASSERT_TRUE(uploader.start());
    ASSERT_TRUE(clock.runUntil([&] { return uploader.heard(net::kStreamEventErrorOccurred); })) << server.log();
    EXPECT_EQ(uploader.stream->error().value().kind, core::Error::Kind::EncryptionRequired)
        << uploader.stream->error().value().words;
}

TEST(FtpKeyFingerprint, IsWrittenAsTheCommandLinePrintsIt)
{
    const std::string key = "xRstLpTHwSSx+egZqsP2wWM6hz0q3KN8uL3251DjLuI=";
    EXPECT_EQ(net::CertificateKey::parseFingerprint("SHA256:" + key), "SHA256:" + key);
    EXPECT_EQ(net::CertificateKey::parseFingerprint(key), "SHA256:" + key);
    // Without the '=', as ssh-keygen prints an SSH host key's.
    EXPECT_EQ(net::CertificateKey::parseFingerprint(key.substr(0, 43)), "SHA256:" + key.substr(0, 43));
    EXPECT_EQ(net::CertificateKey::curlPin("SHA256:" + key), "sha256//" + key);
    for (const std::string& wrong :
         {std::string(), std::string("SHA256:"), "SHA256:" + key.substr(1), "SHA256:" + key + "A",
          "SHA256:" + key.substr(0, 43) + "A", "SHA1:" + key, "SHA256:" + key.substr(0, 42) + "!="})
        EXPECT_FALSE(net::CertificateKey::parseFingerprint(wrong)) << wrong;
}

TEST_F(FtpWriteStreamTest, OnlyFtpUrlsMakeStreams)
{
    EXPECT_FALSE(FtpWriteStream::createWithFTPURL(*URL::fromString("http://127.0.0.1/x"), network.curl()));
    EXPECT_TRUE(FtpWriteStream::createWithFTPURL(*URL::fromString("FTP://127.0.0.1/x"), network.curl()));
}

} // namespace
