/*
 * Pins down FillTemplate from both sides: the text that comes out when markers and values match,
 * and the message its std::logic_error carries when they do not. Each table runs against one fixed
 * pair of values.
 */
#include "platform/text/PageTemplate.h"

#include <gtest/gtest.h>

namespace zr {
namespace {

TEST(PageTemplateTest, ReplacesEveryMarkerWithItsValueAsGiven) {
    const struct Case {
        const char* text;
        std::string expected;
    } cases[] = {
        {"<p>{{a}}</p>{{b}}", "<p>&lt;1&gt;</p>{{x}}"},
        {"{{a}}{{b}}", "&lt;1&gt;{{x}}"},  // a value is never read as a template itself
        {"{{b}} and {{a}}, {{b}}", "{{x}} and &lt;1&gt;, {{x}}"},
        {"{ {a}} {a} }}{{a}}{{b}}", "{ {a}} {a} }}&lt;1&gt;{{x}}"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(FillTemplate(c.text, {{"a", "&lt;1&gt;"}, {"b", "{{x}}"}}), c.expected);
    }
    EXPECT_EQ(FillTemplate("no markers\n", {}), "no markers\n");
}

TEST(PageTemplateTest, ATemplateAndItsValuesThatDoNotMatchAreRefused) {
    // The 15 is a zero-based offset: the unclosed braces follow 3 + 5 + 4 + 3 characters. Blanks
    // are part of a name, so the last case does not find a, and a marker without a value is
    // reported ahead of an unused value.
    const struct Case {
        const char* text;
        const char* message;
    } cases[] = {
        {"<p>{{a}}</p><p>{{c}}</p>", "template: no value for {{c}}"},
        {"<p>{{a}}</p><p>{{b</p>", "template: \"{{\" at 15 is not closed"},
        {"<p>{{b}}</p>", "template: no marker {{a}}"},
        {"<p>{{ a }}</p>", "template: no value for {{ a }}"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        try {
            FillTemplate(c.text, {{"a", "1"}, {"b", "2"}});
            ADD_FAILURE() << "accepted";
        } catch (const std::logic_error& e) {
            EXPECT_STREQ(e.what(), c.message);
        }
    }
}

}  // namespace
}  // namespace zr
