#include "model/QMSlab.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <vector>

namespace {

// Counts its living instances and checks that its memory is not reused while it lives.
struct Counted
{
    explicit Counted(int value, int &living) : value(value), check(~value), living(living)
    {
        ++living;
    }
    ~Counted() { --living; }
    bool isIntact() const { return check == ~value; }

    int value;
    int check;
    int &living;
    char padding[200] = {};
};

// Enough objects to fill many chunks go in any order, before and after the slab itself, and
// each lives whole until its own last holder lets it go.
TEST(QMSlab, ObjectsLiveAndGoOneByOne)
{
    int living = 0;
    std::vector<std::shared_ptr<Counted>> objects;
    {
        QMSlab slab;
        for (int i = 0; i < 50'000; ++i)
            objects.push_back(slab.makeShared<Counted>(i, living));
        EXPECT_EQ(living, 50'000);
        std::shuffle(objects.begin(), objects.end(), std::mt19937(7));
        objects.resize(25'000);
        EXPECT_EQ(living, 25'000);
    }
    // Chunks given back are used again; the objects that live on stay whole.
    std::vector<std::shared_ptr<Counted>> more;
    QMSlab another;
    for (int i = 0; i < 50'000; ++i)
        more.push_back(another.makeShared<Counted>(-i, living));
    for (const auto &object : objects)
        ASSERT_TRUE(object->isIntact());
    more.clear();
    std::shared_ptr<Counted> last = objects.back();
    objects.clear();
    EXPECT_EQ(living, 1);
    EXPECT_TRUE(last->isIntact());
    const std::weak_ptr<Counted> watched = last;
    last.reset();
    EXPECT_TRUE(watched.expired());
    EXPECT_EQ(living, 0);
}

TEST(QMSlab, WithoutASlabObjectsComeFromTheHeap)
{
    int living = 0;
    const auto object = QMSlab::makeSharedIn<Counted>(nullptr, 3, living);
    EXPECT_EQ(object->value, 3);
    EXPECT_EQ(living, 1);
}

} // namespace
