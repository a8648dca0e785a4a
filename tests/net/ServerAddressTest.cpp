#include "platform/net/ServerAddress.h"

#include <gtest/gtest.h>

using net::ServerAddress;

namespace {

struct Parsed {
    const char* typed;
    const char* host;
    int port;
    const char* folder;
    const char* server;
};

TEST(ServerAddress, NamesAddressesPortsAndFolders)
{
    for (const Parsed& expected : {
             Parsed{"nas.local", "nas.local", 21, "", "nas.local:21"},
             Parsed{"NAS.Local:2121", "NAS.Local", 2121, "", "nas.local:2121"},
             Parsed{"192.168.1.5", "192.168.1.5", 21, "", "192.168.1.5:21"},
             Parsed{"192.168.1.5:65535/voice", "192.168.1.5", 65535, "voice", "192.168.1.5:65535"},
             Parsed{"::1", "::1", 21, "", "[::1]:21"},
             Parsed{"[::1]", "::1", 21, "", "[::1]:21"},
             Parsed{"[::1]:2121", "::1", 2121, "", "[::1]:2121"},
             Parsed{"[fe80::1:2]:2121/a/b", "fe80::1:2", 2121, "a/b", "[fe80::1:2]:2121"},
             Parsed{"host/My Notes//2026/", "host", 21, "My Notes/2026", "host:21"},
             Parsed{"ftp://files.example.org:990/in", "files.example.org", 990, "in", "files.example.org:990"},
         }) {
        auto address = ServerAddress::parse(expected.typed);
        ASSERT_TRUE(address) << expected.typed;
        EXPECT_EQ(address->host, expected.host) << expected.typed;
        EXPECT_EQ(address->port, expected.port) << expected.typed;
        EXPECT_EQ(address->folder, expected.folder) << expected.typed;
        EXPECT_EQ(address->server(), expected.server) << expected.typed;
    }
}

TEST(ServerAddress, ASchemeNamesAnSshOrWebDavServer)
{
    using Scheme = ServerAddress::Scheme;
    struct Schemed {
        const char* typed;
        Scheme scheme;
        int port;
        const char* file;
    };
    for (const Schemed& expected : {
             Schemed{"sftp://nas.local/~/notes", Scheme::Sftp, 22, "/~/notes/a.aif"},
             Schemed{"SFTP://[::1]:2222/srv/voice/", Scheme::Sftp, 2222, "/srv/voice/a.aif"},
             Schemed{"https://cloud.example.org/remote.php/dav/files/ann%40example.org/", Scheme::Https, 443,
                     "/remote.php/dav/files/ann@example.org/a.aif"},
             Schemed{"http://nas:8080", Scheme::Http, 8080, "/a.aif"},
             Schemed{"ftp://nas/in", Scheme::Ftp, 21, "/in/a.aif"},
         }) {
        auto address = ServerAddress::parse(expected.typed);
        ASSERT_TRUE(address) << expected.typed;
        EXPECT_EQ(address->scheme, expected.scheme) << expected.typed;
        EXPECT_EQ(address->port, expected.port) << expected.typed;
        EXPECT_EQ(address->pathOf("/a.aif"), expected.file) << expected.typed;
        EXPECT_EQ(address->isPlainHttp(), expected.scheme == Scheme::Http) << expected.typed;
    }
    // No login in the address (it would be stored as typed), no escape
    // that is none or that decodes to a control character, no other scheme.
    for (const char* typed : {"https://ann:secret@host/", "sftp://host/a/../b", "https://host/%zz",
                              "https://host/%0d%0a", "https://host/%2e%2e/up", "scp://host/", "sftp://"})
        EXPECT_FALSE(ServerAddress::parse(typed)) << typed;
}

// Nothing that could reach another host or port, climb out of the login
// directory or carry a command.
TEST(ServerAddress, RefusesWhatIsNoAddress)
{
    for (const char* typed :
         {"",           "host:",      "host:0",           "host:65536", "host:21x",  "host:-1",   "[::1",
          "[::1]x",     "[::1]:",     "[nothost]:21",     "1:2:zz",     "two words", "user@host", "host:21:22",
          "host/../up", "host/a/./b", "host/a\r\nDELE x", "host\tname", "ftp://",    "/folder"}) {
        EXPECT_FALSE(ServerAddress::parse(typed)) << typed;
    }
}

} // namespace
