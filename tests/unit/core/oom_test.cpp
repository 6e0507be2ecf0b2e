// When the system refuses memory, the run ends through the out-of-memory path with
// exit code 110, also when the refusal comes from the standard library.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <cstdlib>
#include <vector>

#include "base/options.h"
#include "core/pool.h"

namespace {

#if !defined(TARLO_SANITIZE)
// Caps the address space of this (child) process so that large requests fail.
void cap_address_space()
{
    struct rlimit r;
    getrlimit(RLIMIT_AS, &r);
    r.rlim_cur = static_cast<rlim_t>(1) << 32;
    setrlimit(RLIMIT_AS, &r);
}
#endif

TEST(OutOfMemory, StandardLibraryRefusalTakesTheExit110Path)
{
#if defined(TARLO_SANITIZE)
    GTEST_SKIP() << "the sanitizers reserve address space of their own";
#else
    EXPECT_EXIT(
        {
            tarlo::option_defaults();
            tarlo::install_new_handler();
            cap_address_space();
            std::vector<char> big(static_cast<std::size_t>(1) << 34);
            std::exit(big.size() == 0 ? 3 : 4);
        },
        testing::ExitedWithCode(110), "ABEND, malloc returns NULL \\(out of memory\\)\\.");
#endif
}

TEST(OutOfMemory, BlockRefusalTakesTheExit110Path)
{
#if defined(TARLO_SANITIZE)
    GTEST_SKIP() << "the sanitizers reserve address space of their own";
#else
    EXPECT_EXIT(
        {
            tarlo::option_defaults();
            cap_address_space();
            // Blocks are never given back, so the cap is reached after a while.
            for (;;)
                tarlo::tp_alloc(tarlo::TP_BLOCK_SIZE);
        },
        testing::ExitedWithCode(110), "ABEND, malloc returns NULL \\(out of memory\\)\\.");
#endif
}

} // namespace
