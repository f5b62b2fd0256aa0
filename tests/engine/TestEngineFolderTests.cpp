// The engine tests' files live in a folder of each test's own in the temporary folder, which other
// users' runs share: one of them holding a folder of a fixed name there stops no test.

#include "EngineTestSupport.h"

#include <sys/stat.h>
#include <unistd.h>

using namespace enginetest;

namespace
{
TEST (TestEngineFolder, IsPrivateToItsTestAndGoesWithIt)
{
    zendrel::test::SharedTemporaryFolder shared;
    if (! shared.makeAsAnotherUser ("zendrel-engine-tests"))
        GTEST_SKIP() << "needs root to act as another user";

    juce::File folder;
    {
        TestEngine te;
        TestEngine other;
        folder = te.folder;
        EXPECT_NE (te.folder.getFullPathName(), other.folder.getFullPathName());
        EXPECT_EQ (te.folder.getParentDirectory().getFullPathName(), shared.folder().getFullPathName());

        struct stat status {};
        ASSERT_EQ (::stat (te.folder.getFullPathName().toRawUTF8(), &status), 0);
        EXPECT_EQ (status.st_mode & 0777, 0700u) << "no one else can enter it";
        EXPECT_EQ (status.st_uid, ::geteuid());

        // The engine writes its settings there.
        te.engine.getPropertyStorage().setCustomProperty ("probe", 1);
        EXPECT_TRUE (te.engine.getPropertyStorage().flush());
        EXPECT_TRUE (te.folder.getChildFile ("settings.xml").existsAsFile());
    }

    EXPECT_FALSE (folder.exists());
}
} // namespace
