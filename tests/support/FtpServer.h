#pragma once

#include "support/ChildProcess.h"

#include <csignal>
#include <string>

// A real FTP server (Debian's pyftpdlib, for the system Python) on
// 127.0.0.1 for one test: one user with write access, logged in to a fresh
// folder. It is stopped and its folder removed when the object goes.
class FtpServer {
public:
    // Exceeded: the server takes each file whole, then refuses it with 552
    // (scripts/quota_ftp_server.py) and discards it.
    enum class Quota { Room, Exceeded };
    static constexpr const char* kQuotaRefusal = "552 Quota exceeded: the file was discarded.";

    explicit FtpServer(std::string user = "voice", std::string password = "notes", Quota quota = Quota::Room);
    ~FtpServer();

    // Whether it came up and accepts connections.
    bool isRunning() { return m_process.isRunning(); }
    int port() const { return m_port; }
    // The login folder.
    const std::string& directory() const { return m_directory; }
    const std::string& user() const { return m_user; }
    const std::string& password() const { return m_password; }
    // "ftp://user:password@127.0.0.1:port" followed by the path.
    std::string url(const std::string& path) const;
    // What the server has logged: one line per session event and command.
    std::string log() const;

    // Ends the server at once (SIGKILL), as a crash would.
    void kill() { m_process.stop(SIGKILL); }
    // Stops the server where it is (SIGSTOP): its connections stay open
    // and nothing on them answers.
    void freeze() { m_process.signal(SIGSTOP); }

private:
    bool start(Quota quota);
    bool waitUntilAccepting();

    std::string m_user;
    std::string m_password;
    std::string m_root;
    std::string m_directory;
    int m_port = 0;
    ChildProcess m_process;
};
