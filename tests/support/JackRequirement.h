#pragma once

// Whether the run started a JACK server for its live tests (scripts/run-tests.sh says so): a
// live JACK test that finds none then fails; run on its own it skips.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace zendrel::test
{
inline bool isJackServerRequired()
{
    const auto* v = std::getenv ("ZENDREL_REQUIRE_JACK");
    return v != nullptr && *v != 0 && std::string (v) != "0";
}
} // namespace zendrel::test

#define ZENDREL_SKIP_WITHOUT_JACK(why)                                                                  \
    do                                                                                                  \
    {                                                                                                   \
        if (::zendrel::test::isJackServerRequired())                                                    \
            FAIL() << "The run started a JACK server, but " << (why);                                 \
        GTEST_SKIP() << "Live JACK test skipped: " << (why);                                            \
    } while (false)
