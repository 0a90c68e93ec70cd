// The git marks: change letters, the sidebar's change mark over a git model, and banners.
#include "../support/GuiTesting.h"

#include <KelvorTrevix/model/git/GitModel.h>
#include <KelvorTrevix/ui/git/ChangeMark.h>
#include <KelvorTrevix/ui/shared/Banner.h>
#include <KelvorTrevix/ui/shared/ChangeLetter.h>
#include <KelvorTrevix/ui/shared/SymbolView.h>

#include <QApplication>
#include <QLabel>

using namespace KelvorTrevix;
using namespace KelvorTrevix::ui;
using Testing::GuiTest;
using Testing::waitFor;
using Kind = TrevixKit::GitChange::Kind;

namespace {

class SharedViewsGitMarks : public GuiTest {};

// The lookup for git finds nothing here, so the tests put the model's letters and changed
// containers in by hand instead of reading a repository.
std::shared_ptr<GitModel> gitModel(Stage& stage)
{
    GitModel::Options options;
    options.findGit = [] { return std::optional<std::filesystem::path>(); };
    return GitModel::create(stage.model(), std::move(options));
}

} // namespace

TEST_F(SharedViewsGitMarks, LettersByKind)
{
    Stage stage;
    // A default QColor is invalid, and fillAtEdge uses that to say that no solid fill is expected;
    // only the conflict row names a colour.
    struct Row { Kind kind; const char* name; const char* letter; const char* help; QColor fillAtEdge; };
    const Row rows[] = {
        {Kind::added, "change.A", "A", "New, never committed", QColor()},
        {Kind::modified, "change.M", "M", "Changed, not committed", QColor()},
        {Kind::deleted, "change.D", "D", "Deleted, not committed", QColor()},
        {Kind::conflicted, "change.!", "!", "In conflict", QColor(0xD7, 0x00, 0x15)},   // white on solid red
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.letter);
        ChangeLetter letter(row.kind);
        EXPECT_EQ(letter.objectName(), row.name);
        EXPECT_EQ(letter.letter(), row.letter);
        EXPECT_EQ(letter.toolTip(), row.help);
        EXPECT_EQ(letter.accessibleName(), row.help);
        EXPECT_EQ(letter.sizeHint(), QSize(16, 16));
        // The letter is never shown or laid out, so it gets its size by hand. In 16 by 16, the
        // pixel at (2, 8) is near the left edge at mid height, clear of a centred letter.
        letter.resize(16, 16);
        const QColor edge = letter.grab().toImage().pixelColor(2, 8);
        if (row.fillAtEdge.isValid())
            EXPECT_EQ(edge, row.fillAtEdge);
        else
            EXPECT_NE(edge, QColor(0xD7, 0x00, 0x15));   // a faint tint, not a solid fill
    }
}

TEST_F(SharedViewsGitMarks, MarkFollowsTheGitModel)
{
    Stage stage;
    auto git = gitModel(stage);
    // Set before any mark exists, so each mark has to read the model's present state when it is
    // made. "folder-with-letter" is in both sets, to check that its letter still shows.
    git->letters.set({{"request", Kind::modified}, {"folder-with-letter", Kind::added}});
    git->changedContainers.set({"folder", "folder-with-letter"});

    ChangeMark request(*git, "request", false);
    // The marks are never shown, so isVisible() would be false for every child; isHidden() tells
    // whether the child itself was hidden.
    EXPECT_FALSE(request.letter()->isHidden());
    EXPECT_EQ(request.letter()->letter(), "M");
    EXPECT_TRUE(request.pencil()->isHidden());

    ChangeMark lettered(*git, "folder-with-letter", true);   // a letter shows even when open
    EXPECT_FALSE(lettered.letter()->isHidden());
    EXPECT_EQ(lettered.letter()->letter(), "A");

    ChangeMark folder(*git, "folder", false);
    EXPECT_TRUE(folder.letter()->isHidden());
    EXPECT_FALSE(folder.pencil()->isHidden());
    EXPECT_EQ(folder.pencil()->toolTip(), "Contains changes not committed yet");
    folder.setOpen(true);   // its children show their own marks
    EXPECT_TRUE(folder.letter()->isHidden());
    EXPECT_TRUE(folder.pencil()->isHidden());

    // A later read of the repository: the marks follow at the next turn of the loop.
    git->letters.set({{"folder", Kind::conflicted}});
    git->changedContainers.set({});
    // The wait watches one letter only; the checks after it expect all three marks to be up to
    // date by then.
    ASSERT_TRUE(waitFor([&] { return request.letter()->isHidden(); }));
    EXPECT_TRUE(request.pencil()->isHidden());
    // The folder is still open from setOpen(true), which hid its pencil, but its own letter shows
    // all the same.
    EXPECT_FALSE(folder.letter()->isHidden());
    EXPECT_EQ(folder.letter()->letter(), "!");
    EXPECT_TRUE(lettered.letter()->isHidden());
}

TEST_F(SharedViewsGitMarks, BannerShowsGitsWordsAsWritten)
{
    Stage stage;
    // A QLabel left to detect the format would take these tags for rich text and show neither them
    // nor the link's target as written.
    const QString words = QStringLiteral("<b>fatal</b>: unable to access '<a href=x>https://example.test/</a>'");
    Banner banner(Banner::Style::bad, "xmark.octagon", words);
    ASSERT_TRUE(banner.messageLabel());
    EXPECT_EQ(banner.messageLabel()->textFormat(), Qt::PlainText);
    EXPECT_EQ(banner.messageLabel()->text(), words);

    banner.resize(400, 60);
    banner.show();
    QApplication::processEvents();
    // The fill is the style's colour at 13 % over the window: reddish, not the window itself.
    const QColor fill = banner.grab().toImage().pixelColor(banner.width() - 4, banner.height() / 2);
    // A grey has equal red and green, so a lead of more than 8 means a red tint.
    EXPECT_GT(fill.red(), fill.green() + 8);
    banner.setStyle(Banner::Style::ok);
    const QColor ok = banner.grab().toImage().pixelColor(banner.width() - 4, banner.height() / 2);
    EXPECT_GT(ok.green(), ok.red());

    auto* content = new QLabel(QStringLiteral("Pushed"));
    Banner custom(Banner::Style::ok, "checkmark.circle", content);
    // The banner must own the label made with new: as its parent, it deletes it at the end of the
    // test.
    EXPECT_EQ(content->parent(), &custom);
    EXPECT_FALSE(custom.messageLabel());
}
