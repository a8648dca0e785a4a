#include "platform/net/URL.h"

#include <gtest/gtest.h>

using net::URL;

namespace {

TEST(URL, PartsComeBackDecoded)
{
    auto url = URL::fromString("ftp://J%C3%BCrgen:p%40ss%3Aword@files.example.org:2121/notes/My%20Note.aif");
    ASSERT_TRUE(url);
    EXPECT_EQ(url->scheme(), "ftp");
    EXPECT_EQ(url->user(), "J\xC3\xBCrgen");
    EXPECT_EQ(url->password(), "p@ss:word");
    EXPECT_EQ(url->host(), "files.example.org");
    EXPECT_EQ(url->path(), "/notes/My Note.aif");
    EXPECT_EQ(url->text(), "ftp://J%C3%BCrgen:p%40ss%3Aword@files.example.org:2121/notes/My%20Note.aif");
}

TEST(URL, AbsentPartsAreEmpty)
{
    auto url = URL::fromString("ftp://files.example.org");
    ASSERT_TRUE(url);
    EXPECT_EQ(url->user(), "");
    EXPECT_EQ(url->password(), "");
    EXPECT_EQ(url->path(), "/");
}

// Text that would let a login or a path carry extra FTP commands, or that
// is no URL at all, is refused whole.
TEST(URL, ControlCharactersSpacesAndNonsenseAreRefused)
{
    for (const char* text :
         {"ftp://user\r\nDELE x:pw@host/file", "ftp://user:pw\r\nDELE x@host/file", "ftp://user:pw@host/file\nDELE x",
          "ftp://user:pw@host/my file", "ftp://us er@host/f", "ftp://user:pw@host/\x7f", "ftp://user:p\tw@host/f", "",
          "no url at all", "ftp://", "unknownscheme://host/"}) {
        EXPECT_FALSE(URL::fromString(text)) << text;
    }
}

// Any printable character of a login or path stays in its part: the URL
// names the host, port and path it was given, and its text hides the password.
TEST(URL, PartsAreEncodedSoNoCharacterChangesAnother)
{
    std::string printable;
    for (char c = ' '; c <= '~'; ++c)
        printable += c;
    for (const std::string& host : {std::string("nas.local"), std::string("::1"), std::string("192.168.1.5")}) {
        auto url = URL::fromParts(
            {"ftp", "vn@example.com:" + printable, printable, host, 2121, "/a b/#?/" + printable});
        ASSERT_TRUE(url) << host;
        auto reparsed = URL::fromString(url->text());
        ASSERT_TRUE(reparsed) << url->text();
        EXPECT_EQ(reparsed->user(), "vn@example.com:" + printable);
        EXPECT_EQ(reparsed->password(), printable);
        EXPECT_EQ(reparsed->host(), host.find(':') != std::string::npos ? "[" + host + "]" : host);
        EXPECT_EQ(reparsed->port(), 2121);
        EXPECT_EQ(reparsed->path(), "/a b/#?/" + printable);
        EXPECT_FALSE(reparsed->decodesToControlCharacter());

        auto shown = URL::fromString(url->textWithPasswordMasked());
        ASSERT_TRUE(shown);
        EXPECT_EQ(shown->password(), "****");
        EXPECT_EQ(shown->user(), reparsed->user());
        EXPECT_EQ(shown->port(), 2121);
    }
    EXPECT_FALSE(URL::fromParts({"ftp", "u", "p", "two words", 21, "/f"}));
}

TEST(URL, ControlCharactersHiddenInPercentEncodingAreSeen)
{
    for (const char* text : {"ftp://u%0D%0ADELE%20x:p@h/f", "ftp://u:p%0a@h/f", "ftp://u:p@h/a%00b", "ftp://u:p%7F@h/f",
                             "ftp://u:p@h/a%0d%0aDELE%20x/f"})
        EXPECT_TRUE(URL::fromString(text)->decodesToControlCharacter()) << text;
    EXPECT_FALSE(URL::fromString("ftp://u%20v:p%25%40@h/%E2%82%AC%20x")->decodesToControlCharacter());
}

TEST(URL, CopiesAreIndependentAndMovedFromIsEmpty)
{
    auto original = URL::fromString("ftp://user:pw@host/a");
    ASSERT_TRUE(original);
    URL copy = *original;
    URL assigned = *URL::fromString("ftp://other/b");
    assigned = copy;
    EXPECT_EQ(copy.text(), "ftp://user:pw@host/a");
    EXPECT_EQ(assigned.path(), "/a");

    URL moved = std::move(*original);
    EXPECT_EQ(moved.host(), "host");
    // A moved-from URL stays usable, with empty parts.
    URL fromMovedFrom = *original;
    EXPECT_EQ(fromMovedFrom.text(), "");
    EXPECT_EQ(original->host(), "");
}

} // namespace
