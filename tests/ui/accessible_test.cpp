// The answers the windows give assistive tools, asked in-process. The fields are held against a
// plain line edit, which keeps the toolkit's own interface: every text query must answer alike,
// and only the attribute runs and a read-only field's editing may differ.
#include "accessible.h"
#include "forms.h"

#include <QAccessible>
#include <QApplication>
#include <QTextBoundaryFinder>
#include <QTimer>
#include <vector>

using drenvik::test::Fill;
using drenvik::test::Windows;

namespace {

// Ends the whole run through qFatal when an object has no interface, so callers use the result
// without a null check. Qt keeps the interface in its own cache and owns it; nothing here deletes
// one.
QAccessibleInterface* Accessible(QObject* object) {
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(object);
    if (accessible == nullptr) {
        qFatal("no accessible interface");
    }
    return accessible;
}

// One answer to a text query: the item and its range, start included and end not, as in "PFMUH"
// 6..11. The defaulted comparison covers all three fields, so the right word with a wrong range
// still counts as a difference.
struct Span {
    QString text;
    int start;
    int end;
    bool operator==(const Span&) const = default;
};

using Query = QString (QAccessibleTextInterface::*)(int, QAccessible::TextBoundaryType, int*,
                                                    int*) const;

// Calls whichever of the three text queries the member pointer names, so one loop can put the same
// question to a field and to the plain line edit.
Span Ask(QAccessibleTextInterface* text, Query query, int offset,
         QAccessible::TextBoundaryType boundary) {
    // Both offsets start at 0, so a query that leaves its out parameters alone still gives a
    // defined value to compare.
    Span span{{}, 0, 0};
    span.text = (text->*query)(offset, boundary, &span.start, &span.end);
    return span;
}

// Where the toolkit's search for the word or sentence at an offset never returns: at the end of
// the text when an item ends there, at its start when none begins there.
bool ToolkitHangs(const QString& text, int at, QAccessible::TextBoundaryType boundary) {
    // With empty text ruled out here, a position of 0 further down means the start of a text that
    // has characters, and can't be its end as well.
    if (text.isEmpty() ||
        (boundary != QAccessible::WordBoundary && boundary != QAccessible::SentenceBoundary)) {
        return false;
    }
    QTextBoundaryFinder finder(boundary == QAccessible::WordBoundary
                                   ? QTextBoundaryFinder::Word
                                   : QTextBoundaryFinder::Sentence,
                               text);
    // The finder reports the reasons for its current position, so the position has to be set
    // before boundaryReasons is read.
    finder.setPosition(at);
    const bool atItem = (finder.boundaryReasons() &
                         (QTextBoundaryFinder::StartOfItem | QTextBoundaryFinder::EndOfItem)) != 0;
    // In "HJNDP PFMUH" position 11 ends a word, so asking there hangs. In "  two  spaces "
    // position 0 begins no word and hangs too, but its end, 14, follows a space and ends no word,
    // so that one is answered.
    return (at == text.size() && atItem) || (at == 0 && !atItem);
}

} // namespace

class AccessibleTest : public QObject {
    Q_OBJECT

    std::optional<Windows> w;

private slots:
    // Runs once, before any test asks for an interface. Qt caches the first interface made for an
    // object, so an installation after that would come too late for it.
    void initTestCase() { drenvik::InstallAccessibility(); }
    // Qt Test calls this before each data row, not just each function, so no row sees the text,
    // selection or cached interface of another.
    void init() { w.emplace(); }
    void cleanup() { w.reset(); }

    // Crosses the seven texts with three ways of filling a field, which makes 21 rows. Edit3
    // appears only as "set": it is read-only, so key events would leave it empty.
    void fieldsAnswerAsPlainFields_data() {
        QTest::addColumn<QString>("field");
        QTest::addColumn<bool>("typed");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("cursor");
        QTest::addColumn<int>("selectionStart"); // -1: nothing selected
        QTest::addColumn<int>("selectionLength");
        struct Row {
            const char* name;
            QString text;
            int cursor;
            int selectionStart;
            int selectionLength;
        };
        const std::vector<Row> rows{
            {"two words, caret inside", QStringLiteral("hello world"), 3, -1, 0},
            {"ciphertext, all selected", QStringLiteral("HJNDP PFMUH"), 11, 0, 11},
            {"runs of spaces", QStringLiteral("  two  spaces "), 14, -1, 0},
            {"punctuation and a sentence end", QStringLiteral("Meet. At noon, a.b;c!"), 6, 2, 9},
            {"accents and a dash", QStringLiteral("naïve café — ok"), 5, 2, 4},
            {"outside the basic plane", QStringLiteral("\U0001D11E clef \U0001F600"), 0, -1, 0},
            {"empty", QString(), 0, -1, 0},
        };
        for (const Row& row : rows) {
            for (const auto& [field, typed] :
                 {std::pair{"Edit1", true}, std::pair{"Edit1", false}, std::pair{"Edit3", false}}) {
                QTest::addRow("%s, %s %s", row.name, field, typed ? "typed" : "set")
                    << field << typed << row.text << row.cursor << row.selectionStart
                    << row.selectionLength;
            }
        }
    }
    // Brings a field and a bare QLineEdit to the same text, cursor and selection, then puts each
    // question to both. The expected answers come from the toolkit at run time, so hardly any are
    // written down here.
    void fieldsAnswerAsPlainFields() {
        QFETCH(QString, field);
        QFETCH(bool, typed);
        QFETCH(QString, text);
        QFETCH(int, cursor);
        QFETCH(int, selectionStart);
        QFETCH(int, selectionLength);
        QLineEdit* edit = w->Edit(field.toLatin1().constData());
        QLineEdit plain;
        Fill(edit, text, typed);
        plain.setText(text);
        for (QLineEdit* each : {edit, &plain}) {
            // The cursor is placed before the selection because setCursorPosition drops a
            // selection; the other way round, the rows with a selection would test none.
            each->setCursorPosition(cursor);
            if (selectionStart >= 0) {
                each->setSelection(selectionStart, selectionLength);
            }
        }
        QAccessibleTextInterface* ours = Accessible(edit)->textInterface();
        QAccessibleTextInterface* theirs = Accessible(&plain)->textInterface();
        if (ours == nullptr || theirs == nullptr) {
            QFAIL("a field offers no text interface");
        }
        // Two different objects must be answering. Were both pointers the same, every comparison
        // below would hold without testing anything.
        QVERIFY(ours != theirs);

        const int count = theirs->characterCount();
        QCOMPARE(ours->characterCount(), count);
        QCOMPARE(ours->text(0, count), theirs->text(0, count));
        // A range that ends before it starts. Whatever the toolkit makes of it, the field has to
        // make the same, also on the empty text, where both offsets lie past the end.
        QCOMPARE(ours->text(2, 1), theirs->text(2, 1));
        QCOMPARE(ours->cursorPosition(), theirs->cursorPosition());
        QCOMPARE(ours->selectionCount(), theirs->selectionCount());
        // Index 0 holds the field's answer and index 1 the plain edit's. Both start at zero, so
        // rows without a selection compare defined values even if the calls write nothing.
        int start[2] = {};
        int end[2] = {};
        ours->selection(0, &start[0], &end[0]);
        theirs->selection(0, &start[1], &end[1]);
        QCOMPARE(start[0], start[1]);
        QCOMPARE(end[0], end[1]);
        QCOMPARE(Accessible(edit)->text(QAccessible::Value),
                 Accessible(&plain)->text(QAccessible::Value));

        const std::pair<Query, const char*> queries[] = {
            {&QAccessibleTextInterface::textAtOffset, "at"},
            {&QAccessibleTextInterface::textBeforeOffset, "before"},
            {&QAccessibleTextInterface::textAfterOffset, "after"},
        };
        for (const auto& [query, queryName] : queries) {
            for (const auto boundary : {QAccessible::CharBoundary, QAccessible::WordBoundary,
                                        QAccessible::SentenceBoundary, QAccessible::LineBoundary,
                                        QAccessible::ParagraphBoundary, QAccessible::NoBoundary}) {
                // Besides the real offsets, -2 asks at the caret and -1 at the end. The count is
                // in UTF-16 units: the row outside the basic plane has ten, and offset 1 falls
                // inside its first surrogate pair.
                for (int offset = -2; offset <= count; ++offset) {
                    const int at = offset == -2 ? cursor : offset == -1 ? count : offset;
                    // Take "hello world" and words: offset 11 ends "world", so the plain edit is
                    // asked at 10 instead while the field is still asked at 11, and both must say
                    // "world" 6..11. An empty text never counts as hanging, so count - 1 is not
                    // used when count is 0.
                    const bool hangs = query == &QAccessibleTextInterface::textAtOffset &&
                                       ToolkitHangs(text, at, boundary);
                    if (hangs && at == 0) {
                        continue; // asked of the edges below
                    }
                    const Span mine = Ask(ours, query, offset, boundary);
                    // Where the toolkit answers at the end, it answers as just before it.
                    const Span expected = Ask(theirs, query, hangs ? count - 1 : offset, boundary);
                    // Compared by hand rather than with QCOMPARE, so that the message can name the
                    // query, offset and boundary. Without them a failure somewhere in these nested
                    // loops could not be placed.
                    if (!(mine == expected)) {
                        QFAIL(qPrintable(QStringLiteral("text %1 offset %2, boundary %3: '%4' "
                                                        "%5..%6, not '%7' %8..%9")
                                             .arg(QLatin1String(queryName))
                                             .arg(offset)
                                             .arg(boundary)
                                             .arg(mine.text)
                                             .arg(mine.start)
                                             .arg(mine.end)
                                             .arg(expected.text)
                                             .arg(expected.start)
                                             .arg(expected.end)));
                    }
                }
            }
        }

        // One run over the whole text, from wherever it is asked.
        for (int offset = 0; offset <= count; ++offset) {
            // Started at -1, which is no valid answer, so that the checks below prove the call
            // wrote both ends. On the empty text the loop still runs once and expects the run
            // 0..0.
            int runStart = -1;
            int runEnd = -1;
            QCOMPARE(ours->attributes(offset, &runStart, &runEnd), QString());
            QCOMPARE(runStart, 0);
            QCOMPARE(runEnd, count);
        }
    }

    // The expected items are written out here because the plain edit can't be asked at these
    // positions. "Meet. At noon" has 13 characters and its second sentence starts after the space,
    // at 6, hence 6..13.
    void wordAndSentenceAtTheEdges_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("offset"); // -1: the end
        QTest::addColumn<int>("boundary");
        QTest::addColumn<QString>("item");
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("end");
        // Kept as int to match the column's type: Qt Test requires the streamed type to be exactly
        // the one the column was declared with.
        const int word = QAccessible::WordBoundary;
        const int sentence = QAccessible::SentenceBoundary;
        const QString cipher = QStringLiteral("HJNDP PFMUH");
        QTest::addRow("last word") << cipher << 11 << word << QStringLiteral("PFMUH") << 6 << 11;
        QTest::addRow("last word, -1")
            << cipher << -1 << word << QStringLiteral("PFMUH") << 6 << 11;
        QTest::addRow("last sentence") << QStringLiteral("Meet. At noon") << 13 << sentence
                                       << QStringLiteral("At noon") << 6 << 13;
        QTest::addRow("one letter")
            << QStringLiteral("a") << 1 << word << QStringLiteral("a") << 0 << 1;
        QTest::addRow("spaces first")
            << QStringLiteral("  two") << 0 << word << QStringLiteral("  ") << 0 << 2;
        QTest::addRow("punctuation first")
            << QStringLiteral("(ok)") << 0 << word << QStringLiteral("(") << 0 << 1;
        // What lies between words is an item too: the space itself is returned as 0..1, not an
        // empty answer.
        QTest::addRow("only a space")
            << QStringLiteral(" ") << 0 << word << QStringLiteral(" ") << 0 << 1;
    }
    void wordAndSentenceAtTheEdges() {
        QFETCH(QString, text);
        QFETCH(int, offset);
        QFETCH(int, boundary);
        QFETCH(QString, item);
        QFETCH(int, start);
        QFETCH(int, end);
        QLineEdit* result = w->Edit("Edit3");
        result->setText(text);
        const Span span =
            Ask(Accessible(result)->textInterface(), &QAccessibleTextInterface::textAtOffset,
                offset, static_cast<QAccessible::TextBoundaryType>(boundary));
        // The extra parentheses keep the preprocessor from taking the commas inside the braces for
        // further macro arguments.
        QCOMPARE(span, (Span{item, start, end}));
    }

    void characterRectsFollowTheShownText_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("cursor");
        QTest::addRow("caret at the start") << QStringLiteral("hello world") << 0;
        QTest::addRow("caret at the end") << QStringLiteral("hello world") << 11;
        // Longer than the field: with the caret at the end, the start is scrolled out of view.
        QTest::addRow("scrolled") << QStringLiteral("abcdefghij").repeated(12) << 120;
    }
    // Checks characterRect and offsetAtPoint against each other: the left edge of each visible
    // character must lead back to that character's offset. No pixel positions are written down, so
    // the font's widths don't matter.
    void characterRectsFollowTheShownText() {
        QFETCH(QString, text);
        QFETCH(int, cursor);
        w->form1->show();
        QVERIFY(QTest::qWaitForWindowExposed(w->form1.get()));
        QLineEdit* edit = w->Edit("Edit1");
        edit->setText(text);
        edit->setCursorPosition(cursor);
        QAccessibleTextInterface* accessible = Accessible(edit)->textInterface();
        // characterRect answers in screen coordinates while contentsRect is relative to the field,
        // so the field's origin is mapped to the screen before the two are compared.
        const QRect inside = edit->contentsRect().translated(edit->mapToGlobal(QPoint(0, 0)));
        int seen = 0;
        for (int offset = 0; offset < text.size(); ++offset) {
            const QRect rect = accessible->characterRect(offset);
            // Checked before the visibility test, so characters scrolled out of view must have a
            // width as well.
            QVERIFY(rect.width() > 0);
            if (!inside.contains(rect)) {
                continue;
            }
            ++seen;
            // The field puts the point on a character's left edge before that character.
            QCOMPARE(accessible->offsetAtPoint(QPoint(rect.left(), rect.center().y())), offset);
        }
        // Guards against an empty test: if every rectangle fell outside the field, the loop would
        // skip them all and still pass.
        QVERIFY(seen > 5);
        // The offset equal to the length is the position behind the last character. No character
        // stands there, so the rectangle is a null one.
        QCOMPARE(accessible->characterRect(static_cast<int>(text.size())), QRect());
    }

    // Covers both ways a tool could write into Edit3: through the general interface's setText, and
    // through an editable interface, which is withheld now or was obtained earlier.
    void resultIsReadOnlyForAssistiveTools() {
        QLineEdit* result = w->Edit("Edit3");
        result->setText(QStringLiteral("HJNDP PFMUH"));
        QAccessibleInterface* accessible = Accessible(result);
        const QAccessible::State state = accessible->state();
        QVERIFY(state.readOnly);
        QVERIFY(!state.editable);
        QVERIFY(state.focusable);
        QVERIFY(state.selectableText);
        QCOMPARE(accessible->editableTextInterface(), nullptr);
        accessible->setText(QAccessible::Value, QStringLiteral("ABCDE"));
        QCOMPARE(result->text(), QStringLiteral("HJNDP PFMUH"));

        // Selecting, and with it copying, still works.
        accessible->textInterface()->setSelection(0, 6, 11);
        // The last two arguments above are a start and an end, unlike QLineEdit::setSelection,
        // which takes a length: 6 to 11 is the five letters behind the space.
        QCOMPARE(result->selectedText(), QStringLiteral("PFMUH"));

        // An interface taken while the field was writable refuses once it is not.
        result->setReadOnly(false);
        QAccessibleEditableTextInterface* kept = accessible->editableTextInterface();
        QVERIFY(kept != nullptr);
        result->setReadOnly(true);
        kept->insertText(0, QStringLiteral("X"));
        kept->deleteText(0, 5);
        kept->replaceText(0, 11, QStringLiteral("ABCDE"));
        // One check is enough for the three calls above: whichever of them got through, alone or
        // together, the text would differ from this.
        QCOMPARE(result->text(), QStringLiteral("HJNDP PFMUH"));
    }

    void messageAndKeyAreWritable_data() {
        QTest::addColumn<QString>("field");
        QTest::addRow("Message") << "Edit1";
        QTest::addRow("Key") << "Edit2";
    }
    void messageAndKeyAreWritable() {
        QFETCH(QString, field);
        QLineEdit* edit = w->Edit(field.toLatin1().constData());
        QAccessibleInterface* accessible = Accessible(edit);
        QVERIFY(accessible->state().editable);
        QVERIFY(!accessible->state().readOnly);
        QAccessibleEditableTextInterface* editable = accessible->editableTextInterface();
        QVERIFY(editable != nullptr);
        accessible->setText(QAccessible::Value, QStringLiteral("zebra"));
        // Each edit shows in the next text. "zebra" with "squid" put in at 5 gives "zebrasquid";
        // replacing 0..5 gives "cuttlesquid"; deleting 6..7 takes out the "s" and leaves
        // "cuttlequid". The end offsets are exclusive.
        editable->insertText(5, QStringLiteral("squid"));
        QCOMPARE(edit->text(), QStringLiteral("zebrasquid"));
        editable->replaceText(0, 5, QStringLiteral("cuttle"));
        editable->deleteText(6, 7);
        QCOMPARE(edit->text(), QStringLiteral("cuttlequid"));
    }

    void windowsAnnounceThemselves() {
        QCOMPARE(Accessible(w->form1.get())->role(), QAccessible::Window);
        QAccessibleInterface* about = Accessible(w->form2);
        QCOMPARE(about->role(), QAccessible::Dialog);
        // Stays empty if the timer never gets to ask, so the comparison after exec() tells "not
        // asked" from "asked and not modal".
        std::optional<bool> modalWhileShown;
        // A timer of its own rather than QTimer::singleShot, whose slot object clang's analyser
        // takes for a leak.
        QTimer shown;
        shown.setSingleShot(true);
        // Runs inside the event loop of exec(), the time when the dialog is modal. done(0) then
        // ends that loop; without it exec() would not return.
        QObject::connect(&shown, &QTimer::timeout, w->form2, [&] {
            modalWhileShown = about->state().modal;
            w->form2->done(0);
        });
        // Has to be started before exec(), which blocks. An interval of 0 makes it fire as soon as
        // the dialog's loop handles events.
        shown.start(0);
        w->form2->exec();
        QCOMPARE(modalWhileShown, std::optional<bool>(true));
        // A line edit of no window of ours keeps the toolkit's interface, the one the fields are
        // held against; it still answers an empty run (once it does not, the fields' own runs
        // may go).
        QLineEdit plain(QStringLiteral("ab"));
        int start = -1;
        int end = -1;
        Accessible(&plain)->textInterface()->attributes(1, &start, &end);
        QCOMPARE(std::pair(start, end), std::pair(1, 1));
    }
};

QTEST_MAIN(AccessibleTest)
#include "accessible_test.moc"
