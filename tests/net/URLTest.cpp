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
