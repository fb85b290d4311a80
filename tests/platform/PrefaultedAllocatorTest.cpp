// Tables made with the prefaulting allocator hold what is written into them,
// small and large alike, and grow, shrink and move without losing a text.
#include <gtest/gtest.h>

#include <QString>
#include <vector>

#include "platform/PrefaultedAllocator.h"

using Texts = std::vector<QString, PrefaultedAllocator<QString>>;

TEST(PrefaultedAllocator, TablesSmallAndLargeKeepTheirTexts)
{
    // Sizes on both sides of the block size that is mapped.
    const size_t threshold = prefault::PREFAULT_BYTES / sizeof(QString);
    for (size_t n : {size_t{1}, threshold - 1, threshold, threshold + 1, size_t{23000}}) {
        Texts t(n);
        for (size_t i = 0; i < n; ++i)
            EXPECT_TRUE(t[i].isNull()) << n;
        for (size_t i = 0; i < n; ++i)
            t[i] = QString::number(i);
        // Growing past the block size moves every text into a new block.
        t.resize(n * 2 + 1);
        Texts moved = std::move(t);
        for (size_t i = 0; i < n; ++i)
            ASSERT_EQ(moved[i], QString::number(i)) << n;
        EXPECT_TRUE(moved.back().isNull());
        moved.assign(3, QStringLiteral("x"));
        moved.shrink_to_fit();
        EXPECT_EQ(moved, Texts(3, QStringLiteral("x")));
    }
}
