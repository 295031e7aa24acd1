/*
 * Runs RemoveCredentials on driver messages, each with its connect string, and compares the result
 * with the text in which user and password have become ***.
 */
#include "platform/db/Credentials.h"

#include <gtest/gtest.h>

namespace zr::db {
namespace {

TEST(RemoveCredentialsTest, TakesUserAndPasswordOutOfDriverMessages) {
    // A value is masked after a key in the message, as in "User_Name=jan" even with an empty
    // connect string, or because the connect string holds it, as with a loose "geheim". The name
    // must stand on its own: 'jan' in quotes goes, "jansen" and "/tmp/jan-pg/" stay. The last
    // three rows put misleading text inside quoted or braced values: in SERVER={a password=b} it
    // belongs to the server, and PWD=geheim must still be found.
    const struct {
        const char* message;
        const char* connectString;
        const char* cleaned;
    } cases[] = {
        {"connection to server failed: FATAL:  password authentication failed for user \"jan\"",
         "host=db port=5432 dbname=zaak user=jan password=geheim",
         "connection to server failed: FATAL:  password authentication failed for user \"***\""},
        {"cannot connect with host=db user=jan password=geheim dbname=x",
         "host=db user=jan password=geheim",
         "cannot connect with host=db user=*** password=*** dbname=x"},
        {"[unixODBC] DRIVER={X};UID=jan;PWD=ge heim;SERVER=s", "DRIVER={X};UID=jan;PWD={ge heim}",
         "[unixODBC] DRIVER={X};UID=***;PWD=***;SERVER=s"},
        {"password = 'a b' rest", "password='a b'", "password = *** rest"},
        {"role \"jan\" does not exist; database jansen", "user='jan'",
         "role \"***\" does not exist; database jansen"},
        {"bad secret geheim", "user=jan password=geheim", "bad secret ***"},
        {"no credentials here", "host=db", "no credentials here"},
        {"socket \"/tmp/jan-pg/.s.PGSQL.5432\" failed for 'jan'", "UID=jan",
         "socket \"/tmp/jan-pg/.s.PGSQL.5432\" failed for '***'"},
        {"User_Name=jan failed", "", "User_Name=*** failed"},
        {"for user \"jan\": secret geheim",
         "host='db' dbname='pwd={x' user='jan' password='geheim'", "for user \"***\": secret ***"},
        {"for user \"jan\": secret geheim", "DRIVER={X};SERVER={a password=b};UID=jan;PWD=geheim",
         "for user \"***\": secret ***"},
        {"for user \"jan\": secret geheim", "DRIVER={X};DATABASE={a;\\};UID=jan;PWD=geheim",
         "for user \"***\": secret ***"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(RemoveCredentials(c.message, c.connectString), c.cleaned) << c.message;
    }
}

}  // namespace
}  // namespace zr::db
