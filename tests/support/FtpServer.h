#pragma once

#include "support/ChildProcess.h"
#include "support/TestCertificate.h"

#include <csignal>
#include <string>

// A real FTP server on the loopback interface for one test: Debian's
// pyftpdlib (for the system Python) or vsftpd, with one user with write
// access, logged in to a fresh folder. It is stopped (with every session
// it started) and its folder removed when the object goes.
class FtpServer {
public:
    // Exceeded: the server takes each file whole, then refuses it with 552
    // (scripts/quota_ftp_server.py) and discards it; DiskFull: with 452.
    enum class Quota { Room, Exceeded, DiskFull };
    static constexpr const char* kQuotaRefusal = "552 Quota exceeded: the file was discarded.";
    static constexpr const char* kDiskFullRefusal = "452 Insufficient storage space.";
    enum class Software { Pyftpdlib, Vsftpd };
    // Explicit TLS (AUTH TLS), with a self-signed certificate made at start.
    // Demanded (pyftpdlib only): AUTH is refused, yet the login must be
    // encrypted, so client and server can never agree. Halfway, Boasting, Confused:
    // scripts/ftp_server.py.
    enum class Encryption { None, Offered, Required, Demanded, Halfway, Boasting, Confused };
    // vsftpd logs in system users only: tools/start-test-services makes
    // this throw-away one.
    static constexpr const char* kVsftpdUser = "vnftp";
    static constexpr const char* kVsftpdPassword = "Vn ftp/@#?:%1";

    struct Options {
        Software software = Software::Pyftpdlib;
        Encryption encryption = Encryption::None;
        // pyftpdlib's user; vsftpd has its own.
        std::string user = "voice";
        std::string password = "notes";
        Quota quota = Quota::Room;
        // On ::1 instead of 127.0.0.1 (pyftpdlib).
        bool ipv6 = false;
    };

    explicit FtpServer(std::string user = "voice", std::string password = "notes", Quota quota = Quota::Room);
    explicit FtpServer(Options options);
    ~FtpServer();
    FtpServer(const FtpServer&) = delete;
    FtpServer& operator=(const FtpServer&) = delete;

    // Whether it came up and accepts connections.
    bool isRunning() { return m_process.isRunning(); }
    int port() const { return m_port; }
    // "127.0.0.1:port" or "[::1]:port", as typed into the form.
    std::string host() const;
    // The login folder.
    const std::string& directory() const { return m_directory; }
    const std::string& user() const { return m_options.user; }
    const std::string& password() const { return m_options.password; }
    // "ftp://user:password@127.0.0.1:port" (the login percent-encoded)
    // followed by the path.
    std::string url(const std::string& path) const;
    // What the server has logged: one line per session event and command.
    std::string log() const;
    // Of the certificate it shows now (empty without encryption).
    const std::string& keyFingerprint() const { return m_certificate.keyFingerprint(); }
    const std::string& certificatePath() const { return m_certificate.certificatePath(); }

    // Stops it and starts it again on the same port and folder, now with
    // this encryption and, when encrypted, a new certificate with a new key.
    bool restart(Encryption encryption);

    // Ends the server at once (SIGKILL), as a crash would.
    void kill() { m_process.stop(SIGKILL); }
    // Stops the server where it is (SIGSTOP): its connections stay open
    // and nothing on them answers.
    void freeze() { m_process.signal(SIGSTOP); }

private:
    bool start();
    bool startPyftpdlib();
    bool startVsftpd();
    void stop();
    bool waitUntilAccepting();
    std::string configPath() const { return m_root + "/vsftpd.conf"; }

    Options m_options;
    std::string m_root;
    std::string m_directory;
    int m_port = 0;
    ChildProcess m_process;
    TestCertificate m_certificate;
};
