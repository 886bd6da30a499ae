/*
 * Drives the main window and its About dialog as a user would, with keys, clicks, pastes, drops
 * and input method text, then checks the fields, cursor, undo history, clipboard and focus. Each
 * row gets new windows from init(), which waits until the main one is active, since mnemonics
 * reach only an active window. An Entry says how a text arrives, and Enter turns it into key
 * events, setText or a paste. Where a step blocks or finishes later, AboutCloser acts from a timer
 * inside the dialog's own loop, and the QTRY checks wait for the outcome.
 */
#include "forms.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QImage>
#include <QInputMethodEvent>
#include <QMenu>
#include <QMimeData>
#include <QRegularExpression>
#include <QScreen>
#include <QSignalSpy>
#include <QTimer>
#include <algorithm>
#include <functional>
#include <optional>

using drenvik::test::Fill;
using drenvik::test::Find;
using drenvik::test::Paste;
using drenvik::test::Windows;

namespace {

// How a text gets into a field.
enum class Entry { Typed, Set, Pasted };

// Leaves exactly the given text in the field whichever way is taken. Only a paste goes in at the
// cursor, so the field is emptied first; setText also drops the undo history, so undoing the paste
// leads back to an empty field.
void Enter(QLineEdit* field, const QString& text, Entry entry) {
    if (entry == Entry::Pasted) {
        field->setText(QString());
        Paste(field, text);
    } else {
        Fill(field, text, entry == Entry::Typed);
    }
}

// What a field shows of a text that arrived with line breaks.
QString OneLine(QString text) {
    // Seven characters count as line breaks, and each is removed with nothing put in its place:
    // "me\vet\n" becomes "meet", and CR LF goes as two matches. The pattern is static, so it is
    // compiled once for all calls.
    static const QRegularExpression lineBreak(
        QStringLiteral("[\\r\\n\\v\\f\\x{85}\\x{2028}\\x{2029}]"));
    return text.remove(lineBreak);
}

// The field's own context menu, opened as a right click opens it; closed by the caller.
QMenu* OpenContextMenu(QLineEdit* field) {
    // The event carries the point both within the field and on the screen. sendEvent has to return
    // with the menu still open, as the menu is then picked up as the active popup.
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5),
                            field->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(field, &event);
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    if (menu == nullptr) {
        qFatal("no context menu on %s", qPrintable(field->objectName()));
    }
    return menu;
}

// An entry of the toolkit's standard menu, by its untranslated caption.
QAction* MenuAction(const QMenu* menu, const char* caption) {
    // The menu text may carry its shortcut behind a tab, as in "&Paste\tCtrl+V". Only the part
    // before the tab is compared, with its ampersand. A caption that isn't found gives null, which
    // callers check before using the action.
    for (QAction* action : menu->actions()) {
        if (action->text().section(u'\t', 0, 0) == QLatin1String(caption)) {
            return action;
        }
    }
    return nullptr;
}

// A mnemonic clicks its button some 100 ms later, but presses it down at once: a button held
// down right after the key shows a mnemonic that should not have matched.
bool AnyButtonDown(const Windows& w) {
    const auto buttons =
        w.form1->findChildren<QAbstractButton*>() + w.form2->findChildren<QAbstractButton*>();
    return std::any_of(buttons.cbegin(), buttons.cend(),
                       [](const QAbstractButton* button) { return button->isDown(); });
}

// Closes the About window from whatever event loop is running once it is up and active: a
// button click blocks in exec(), a mnemonic opens it later from the test's own waiting loop.
class AboutCloser : public QObject {
public:
    AboutCloser(QDialog* dialog, std::function<void(QDialog*)> close)
        : dialog_(dialog), close_(std::move(close)) {
        // Looks at the dialog every 10 ms. Timer events are delivered in whichever loop is
        // running, so this works within exec() as well as in a QTRY wait. The caller must build
        // the object before opening About, because a click there doesn't return until the dialog
        // is closed.
        timer_.setInterval(10);
        QObject::connect(&timer_, &QTimer::timeout, this, [this] { Poll(); });
        timer_.start();
        clock_.start();
    }

    // True only if the dialog went away through the close_ action. After the time limit it stays
    // false, although done(0) hides the dialog then too.
    bool closedItself() const { return closedItself_; }
    bool sawModal() const { return sawModal_; }

private:
    // Goes through two stages: wait until the dialog is up and active, then act once; after that,
    // wait until it is hidden. The limit of 5000 ms counts from construction and covers both
    // stages, so a dialog that never becomes active ends the same way as one that refuses to
    // close.
    void Poll() {
        if (!acted_ && dialog_->isVisible() && dialog_->isActiveWindow()) {
            // Set before close_ is called: simulated input can let events through, and a tick
            // arriving meanwhile must not act a second time.
            acted_ = true;
            // Read before close_ runs, because once the dialog is hidden it is no longer the
            // active modal widget.
            sawModal_ = QApplication::activeModalWidget() == dialog_;
            close_(dialog_);
        } else if (acted_ && !dialog_->isVisible()) {
            closedItself_ = true;
            timer_.stop();
        } else if (clock_.elapsed() > 5000) {
            // Never leave the test stuck in exec(); the caller sees closedItself() false.
            timer_.stop();
            dialog_->done(0);
        }
    }

    // Not owned. The dialog has to outlive this object, whose timer may look at it at any tick.
    QDialog* dialog_;
    std::function<void(QDialog*)> close_;
    QTimer timer_;
    QElapsedTimer clock_;
    bool acted_ = false;
    bool closedItself_ = false;
    bool sawModal_ = false;
};

} // namespace

class MainWindowTest : public QObject {
    Q_OBJECT

private:
    // Filled by init() and emptied by cleanup() around each row, so fields, undo history and the
    // About window start afresh each time.
    std::optional<Windows> w;

    // One row for each way of entering the texts; the last column is the Entry.
    void AddEntryRows(const char* name, const std::function<void(QTestData&)>& fill) {
        // The fill callback streams every column but the last, and the Entry is added behind them.
        // A table using this must therefore declare its "entry" column last and as an int.
        for (const auto& [entry, how] :
             {std::pair{Entry::Typed, "typed"}, std::pair{Entry::Set, "set"},
              std::pair{Entry::Pasted, "pasted"}}) {
            QTestData& row = QTest::addRow("%s, %s", name, how);
            fill(row);
            row << static_cast<int>(entry);
        }
    }

private slots:
    // A wait that fails in here also keeps the row itself from running, so no key is sent to a
    // window that isn't active.
    void init() {
        w.emplace();
        w->form1->show();
        QVERIFY(QTest::qWaitForWindowActive(w->form1.get()));
    }
    void cleanup() { w.reset(); }

    // The expected texts follow from adding letter values, A as 1 to Z as 26, and taking off 26
    // where the sum is larger. M (13) with s (19) makes 32, less 26 is 6, an F. A plain space uses
    // up no key letter: the "a" of "at" is the fifth letter, meets the key's fifth letter "a", and
    // gives B.
    void encryptAndDecrypt_data() {
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<int>("entry");
        const QString key = QStringLiteral("skyfallwintergreen");
        const auto add = [&](const char* name, const QString& message, const QString& k,
                             const QString& button, const QString& expected) {
            AddEntryRows(name, [&](QTestData& row) { row << message << k << button << expected; });
        };
        add("lower case with spaces, encrypted in groups", QStringLiteral("meet at noon"), key,
            QStringLiteral("Button1"), QStringLiteral("FPDZB FZLXB"));
        // Six letters are filled up with X to ten, and the padding is encrypted like the rest: the
        // seventh letter, X (24) with l (12), makes 36, less 26 is 10, a J.
        add("padded message", QStringLiteral("attack"), key, QStringLiteral("Button1"),
            QStringLiteral("TESGD WJUGL"));
        // Decrypting subtracts instead: T (20) less s (19) is 1, an A. The space between the
        // groups takes no key letter, and the four X stay in the result.
        add("ciphertext with group spaces decrypts with its padding", QStringLiteral("TESGD WJUGL"),
            key, QStringLiteral("Button2"), QStringLiteral("ATTACKXXXX"));
        // One position each, taking one key letter: upper-casing or UTF-16 counting would not.
        add("sharp s is one non-letter, not SS", QStringLiteral("a\u00dfb"),
            QStringLiteral("BCDEFGH"), QStringLiteral("Button1"), QStringLiteral("CFCD"));
        // A takes B and gives C, the emoji takes C and gives nothing, b (2) takes D (4) and gives
        // F, and two X with E and F give C and D. Counted as two UTF-16 units, the emoji would
        // take D as well and b would become G.
        add("emoji is one non-letter, not two", QStringLiteral("a\U0001F600b"),
            QStringLiteral("BCDEFGH"), QStringLiteral("Button1"), QStringLiteral("CFCD"));
        // Spaces are not the same as an empty field: the calculation runs and replaces the earlier
        // result with an empty one, whereas emptyFieldChangesNothing expects the earlier result to
        // stay.
        add("message of spaces counts as filled and gives nothing", QStringLiteral("   "),
            QStringLiteral("ABC"), QStringLiteral("Button1"), QString());
        add("key of spaces decrypts to nothing", QStringLiteral("HELLO"), QStringLiteral("   "),
            QStringLiteral("Button2"), QString());
        // A line break is drawn like a space but would be a position of its own, taking a key
        // letter; tabs and no-break spaces are characters like any other.
        const QString attack = QStringLiteral("attack at dawn");
        const QString attackKey = QStringLiteral("QWERTYUIOPASDFG");
        // Twelve letters and three X as padding make three full groups. The last letter, X (24)
        // with the key's G (7), is 31, less 26 is 5, an E.
        const QString attacked = QStringLiteral("RQYSW JVCSQ XGBDE");
        const std::pair<const char*, const char*> breaks[] = {
            {"LF", "\n"},     {"CR", "\r"},     {"CR LF", "\r\n"}, {"NEL", "\u0085"},
            {"LS", "\u2028"}, {"PS", "\u2029"}, {"VT", "\v"},      {"FF", "\f"}};
        // Each kind of break is tried inside the key, where it would shift the letters that
        // follow, and at the end of the message, where it would use up a key letter ahead of the
        // padding. Both must give the result of the text without it.
        for (const auto& [kind, lineBreak] : breaks) {
            const QString br = QString::fromUtf8(lineBreak);
            add(qPrintable(QStringLiteral("%1 inside the key is dropped").arg(kind)), attack,
                QStringLiteral("QWERT YUIOP") + br + QStringLiteral("ASDFG"),
                QStringLiteral("Button1"), attacked);
            add(qPrintable(QStringLiteral("%1 ending the message adds no group").arg(kind)),
                attack + br, attackKey, QStringLiteral("Button1"), attacked);
        }
        add("line breaks in ciphertext and key decrypt as without",
            QStringLiteral("RQYSW\r\nJVCSQ\u2028XGBDE\n"), attackKey + QStringLiteral("\u2029"),
            QStringLiteral("Button2"), QStringLiteral("ATTACKATDAWNXXX"));
        // Tab moves the focus, so a tab only arrives set or pasted.
        for (const Entry entry : {Entry::Set, Entry::Pasted}) {
            // Five positions, so no padding: a with B gives C, the tab takes C, b with D gives F,
            // the no-break space takes E, and c (3) with F (6) gives I. The two that are no
            // letters leave nothing in the result.
            QTest::addRow("tab and no-break space stay positions, %s",
                          entry == Entry::Set ? "set" : "pasted")
                << QStringLiteral("a\tb\u00a0c") << QStringLiteral("BCDEFGH")
                << QStringLiteral("Button1") << QStringLiteral("CFI") << int(entry);
        }
    }
    void encryptAndDecrypt() {
        QFETCH(QString, message);
        QFETCH(QString, key);
        QFETCH(QString, button);
        QFETCH(QString, expected);
        QFETCH(int, entry);
        Enter(w->Edit("Edit1"), message, Entry(entry));
        Enter(w->Edit("Edit2"), key, Entry(entry));
        // An old result is put in first, so a button that does nothing can't pass, not even in the
        // rows that expect an empty result.
        w->Edit("Edit3")->setText(QStringLiteral("EARLIER RESULT"));

        QTest::mouseClick(Find<QPushButton>(w->form1.get(), button.toLatin1().constData()),
                          Qt::LeftButton);

        QCOMPARE(w->Edit("Edit3")->text(), expected);
        // The buttons leave the message and the key as entered, in their own case and spacing;
        // only line breaks are missing, and those already went on entry.
        QCOMPARE(w->Edit("Edit1")->text(), OneLine(message));
        QCOMPARE(w->Edit("Edit2")->text(), OneLine(key));
    }

    // One row puts breaks on both sides of the text, one only behind it, and one pastes nothing
    // else, where the text and the cursor must stay as they were.
    void pastedLineBreaksKeepCursorAndUndo_data() {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("pasted");
        QTest::addColumn<QString>("shown");
        // Pasted between "QWERT " and "ASDFG"; the cursor ends after what was pasted.
        QTest::addRow("LF ending the paste") << "Edit2"
                                             << "YUIOP\n"
                                             << "QWERT YUIOPASDFG";
        QTest::addRow("CR LF around the paste") << "Edit1"
                                                << "\r\nYUIOP\r\n"
                                                << "QWERT YUIOPASDFG";
        QTest::addRow("paragraph separators only")
            << "Edit2" << QStringLiteral("\u2029\u2029") << "QWERT ASDFG";
    }
    void pastedLineBreaksKeepCursorAndUndo() {
        QFETCH(QString, field);
        QFETCH(QString, pasted);
        QFETCH(QString, shown);
        QLineEdit* edit = w->Edit(field.toLatin1().constData());
        Fill(edit, QStringLiteral("QWERT ASDFG"), true);
        edit->setCursorPosition(6);

        Paste(edit, pasted);
        QCOMPARE(edit->text(), shown);
        // Counted without the breaks: 6 and the five letters of "YUIOP" make 11, and for the
        // separators alone the cursor stays at 6.
        QCOMPARE(edit->cursorPosition(), 6 + OneLine(pasted).size());
        // Typing a letter shows where input really goes, which a correct cursorPosition alone
        // would not prove.
        QTest::keyClicks(edit, QStringLiteral("Z"));
        QCOMPARE(edit->text(), QString(shown).insert(6 + OneLine(pasted).size(), u'Z'));

        // Undo may go back, but never to a text holding a line break.
        for (int i = 0; i < 3; ++i) {
            // Three steps go back past the Z and the paste. The texts in between are not
            // prescribed; each is compared with itself stripped of breaks, so the check fails only
            // if one holds a break.
            QTest::keyClick(edit, Qt::Key_Z, Qt::ControlModifier);
            QCOMPARE(edit->text(), OneLine(edit->text()));
        }
    }

    // Covers two shortcuts and the context menu, since each could reach the field by a path of its
    // own, and pairs them with different kinds of break. The row of breaks only over a selection
    // must act as a deletion, still undone in one step.
    void pasteWithLineBreaksIsOneUndoStep_data() {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("pasted");
        QTest::addColumn<bool>("overSelection");
        // Over "ASDFG" in "QWERT ASDFG", or after "QWERT " typed just before.
        QTest::addRow("Ctrl+V with VT over a selection") << "Ctrl+V"
                                                         << "YU\vIOP" << true;
        QTest::addRow("Shift+Insert with FF over a selection") << "Shift+Insert"
                                                               << "\fYUIOP" << true;
        QTest::addRow("context menu with CR LF over a selection") << "menu"
                                                                  << "YUIOP\r\n"
                                                                  << true;
        QTest::addRow("Ctrl+V of line breaks only over a selection")
            << "Ctrl+V" << QStringLiteral("\u2028\v") << true;
        QTest::addRow("Ctrl+V with LS after typing") << "Ctrl+V"
                                                     << "YUI\u2028OP" << false;
        QTest::addRow("context menu with NEL after typing")
            << "menu" << QStringLiteral("YUIOP\u0085") << false;
    }
    void pasteWithLineBreaksIsOneUndoStep() {
        QFETCH(QString, how);
        QFETCH(QString, pasted);
        QFETCH(bool, overSelection);
        QLineEdit* edit = w->Edit("Edit2");
        const QString before = overSelection ? "QWERT ASDFG" : "QWERT ";
        Fill(edit, before, true);
        if (overSelection) {
            // Start 6 and length 5 cover "ASDFG". The paste therefore both removes and inserts,
            // and a single undo has to reverse the two together.
            edit->setSelection(6, 5);
        }
        QGuiApplication::clipboard()->setText(pasted);
        if (how == "menu") {
            QMenu* menu = OpenContextMenu(edit);
            QAction* paste = MenuAction(menu, "&Paste");
            QVERIFY(paste != nullptr);
            // The action is triggered while the menu is still open, because closing the menu may
            // end the life of its actions.
            paste->trigger();
            menu->close();
        } else if (how == "Shift+Insert") {
            QTest::keyClick(edit, Qt::Key_Insert, Qt::ShiftModifier);
        } else {
            QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
        }
        const QString shown = "QWERT " + OneLine(pasted);
        QCOMPARE(edit->text(), shown);
        QCOMPARE(edit->cursorPosition(), shown.size());

        // What is typed next is a step of its own, and so is the paste: neither undoes with
        // the typing before it.
        QTest::keyClicks(edit, QStringLiteral("Z"));
        // The first undo takes back only the Z and the second the whole paste, which also restores
        // the text it replaced. Then a single redo must bring the paste back, again without its
        // breaks.
        QTest::keyClick(edit, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(edit->text(), shown);
        QTest::keyClick(edit, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(edit->text(), before);
        QTest::keyClick(edit, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(edit->text(), shown);
    }

    void droppedAndComposedLineBreaks_data() {
        QTest::addColumn<QString>("how");
        QTest::addRow("dropped") << "drop";
        QTest::addRow("committed by an input method") << "input method";
    }
    // Takes the two ways in that use neither the keyboard nor the clipboard. Both carry three
    // kinds of break in one text, inside it and at its end, and both must leave "YUIOP" behind the
    // typed "QWERT ".
    void droppedAndComposedLineBreaks() {
        QFETCH(QString, how);
        QLineEdit* edit = w->Edit("Edit1");
        Fill(edit, QStringLiteral("QWERT "), true);
        const QString text = QStringLiteral("YU\vIO\fP\r\n");
        if (how == "drop") {
            QMimeData data;
            data.setText(text);
            // Past the end of the text: dropped at its end.
            const QPointF at(edit->width() - 4, edit->height() / 2.0);
            // The enter event comes before the drop, as in a real drag: the field first has to
            // accept what is offered. Both events point at the same data object, which therefore
            // has to outlive them.
            QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, &data, Qt::LeftButton,
                                  Qt::NoModifier);
            QApplication::sendEvent(edit, &enter);
            QVERIFY(enter.isAccepted());
            QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(edit, &drop);
            QVERIFY(drop.isAccepted());
        } else {
            // Only a commit string is set, with no composition under way, so the text arrives
            // finished and in one piece.
            QInputMethodEvent commit;
            commit.setCommitString(text);
            QApplication::sendEvent(edit, &commit);
        }
        QCOMPARE(edit->text(), QStringLiteral("QWERT YUIOP"));
        // Both join the typing just before them, as the field always has them; undone, they
        // leave no line break behind.
        QTest::keyClick(edit, Qt::Key_Z, Qt::ControlModifier);
        // A single undo empties the field because the typing and the inserted text form one step;
        // the redo brings both back together.
        QCOMPARE(edit->text(), QString());
        QTest::keyClick(edit, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(edit->text(), QStringLiteral("QWERT YUIOP"));
    }

    // The filter takes only what types a line break: the field's own keys, whose text may be a
    // line break, still do what they do (Ctrl+K, whose text is a vertical tab, has no binding on
    // this platform: the end-to-end test presses it).
    void fieldKeysPassTheLineBreakFilter_data() {
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("selectAll");
        QTest::addColumn<QString>("after");
        QTest::addColumn<int>("cursor");
        QTest::addColumn<int>("returns");
        QTest::addRow("Return emits returnPressed") << "Return" << false << "ABCDE" << 2 << 1;
        QTest::addRow("keypad Enter emits returnPressed") << "Enter" << false << "ABCDE" << 2 << 1;
        QTest::addRow("a key typing only a line break deletes nothing")
            << "LS" << true << "ABCDE" << 5 << 0;
        QTest::addRow("a key typing a line break and a letter types the letter")
            << "VT and Q" << false << "ABQCDE" << 3 << 0;
    }
    // Starts each row from "ABCDE" with the cursor at 2, so a stray insertion, a deletion or a
    // cursor jump would show. "VT and Q" must put only the Q in between B and C, which moves the
    // cursor to 3.
    void fieldKeysPassTheLineBreakFilter() {
        QFETCH(QString, how);
        QFETCH(bool, selectAll);
        QFETCH(QString, after);
        QFETCH(int, cursor);
        QFETCH(int, returns);
        QLineEdit* edit = w->Edit("Edit2");
        Fill(edit, QStringLiteral("ABCDE"), true);
        edit->setCursorPosition(2);
        if (selectAll) {
            // Selecting all also moves the cursor to the end, hence the expected 5 in that row.
            edit->selectAll();
        }
        QSignalSpy returnPressed(edit, &QLineEdit::returnPressed);
        if (how == "Return") {
            QTest::keyClick(edit, Qt::Key_Return);
        } else if (how == "Enter") {
            QTest::keyClick(edit, Qt::Key_Enter, Qt::KeypadModifier);
        } else {
            const QString text = how == "LS" ? QStringLiteral("\u2028") : QStringLiteral("\vQ");
            // Sent as an unknown key, so only its text can have an effect. When nothing but the
            // line break was in it, the key counts as having typed nothing.
            QTest::sendKeyEvent(QTest::Click, edit, Qt::Key_unknown, text, Qt::NoModifier);
        }
        QCOMPARE(edit->text(), after);
        QCOMPARE(edit->cursorPosition(), cursor);
        // The selection has to survive in the "LS" row: an empty insertion would have replaced the
        // selected text with nothing.
        QCOMPARE(edit->hasSelectedText(), selectAll);
        QCOMPARE(returnPressed.count(), returns);
    }

    // The program's own setText mends the text and leaves the cursor at its end, as it would
    // without the breaks.
    void setTextDropsLineBreaksAndEndsAtTheText() {
        QLineEdit* edit = w->Edit("Edit1");
        edit->setText(QStringLiteral("AB\nCD"));
        QCOMPARE(edit->text(), QStringLiteral("ABCD"));
        QCOMPARE(edit->cursorPosition(), 4);
    }

    void emptyFieldChangesNothing_data() {
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("button");
        QTest::addRow("encrypt, key empty") << "HELLO"
                                            << ""
                                            << "Button1";
        QTest::addRow("encrypt, message empty") << ""
                                                << "ABCDE"
                                                << "Button1";
        QTest::addRow("decrypt, key empty") << "HELLO"
                                            << ""
                                            << "Button2";
        QTest::addRow("decrypt, message empty") << ""
                                                << "ABCDE"
                                                << "Button2";
        QTest::addRow("encrypt, both empty") << ""
                                             << ""
                                             << "Button1";
    }
    void emptyFieldChangesNothing() {
        QFETCH(QString, message);
        QFETCH(QString, key);
        QFETCH(QString, button);
        w->Edit("Edit1")->setText(message);
        w->Edit("Edit2")->setText(key);
        // "KEPT" is neither empty nor a possible result of these inputs, so a button that clears
        // the field shows up as surely as one that calculates.
        w->Edit("Edit3")->setText(QStringLiteral("KEPT"));

        QTest::mouseClick(Find<QPushButton>(w->form1.get(), button.toLatin1().constData()),
                          Qt::LeftButton);

        QCOMPARE(w->Edit("Edit1")->text(), message);
        QCOMPARE(w->Edit("Edit2")->text(), key);
        QCOMPARE(w->Edit("Edit3")->text(), QStringLiteral("KEPT"));
    }

    // The undoFirst rows click the button while a redo is waiting, a state where the fields may
    // already be empty but their history still holds the text. The last two rows make sure that
    // clearing also works with little or nothing to clear.
    void clearAll_data() {
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("result");
        QTest::addColumn<bool>("undoFirst");
        QTest::addColumn<int>("entry");
        AddEntryRows("all three filled", [&](QTestData& row) {
            row << "meet"
                << "key"
                << "IGOPT" << false;
        });
        QTest::addRow("pasted with line breaks, an undo left to redo")
            << "me\vet\n"
            << "k\fey"
            << "IGOPT" << true << int(Entry::Pasted);
        // Text that was set has no history to undo.
        for (const Entry entry : {Entry::Typed, Entry::Pasted}) {
            QTest::addRow("all three filled, an undo left to redo, %s",
                          entry == Entry::Typed ? "typed" : "pasted")
                << "meet"
                << "key"
                << "IGOPT" << true << int(entry);
        }
        QTest::addRow("only Result filled") << ""
                                            << ""
                                            << "IGOPT" << false << int(Entry::Set);
        QTest::addRow("all empty") << ""
                                   << ""
                                   << "" << false << int(Entry::Set);
    }
    void clearAll() {
        QFETCH(QString, message);
        QFETCH(QString, key);
        QFETCH(QString, result);
        QFETCH(bool, undoFirst);
        QFETCH(int, entry);
        Enter(w->Edit("Edit1"), message, Entry(entry));
        Enter(w->Edit("Edit2"), key, Entry(entry));
        w->Edit("Edit3")->setText(result);
        if (undoFirst) {
            // Undo and redo work as usual while typing; the undo leaves a redo behind.
            for (const char* name : {"Edit1", "Edit2"}) {
                QLineEdit* edit = w->Edit(name);
                const QString text = edit->text();
                QTest::keyClick(edit, Qt::Key_Z, Qt::ControlModifier);
                // Makes sure there is a history at all; otherwise the later checks that nothing
                // comes back would hold without proving anything.
                QVERIFY2(edit->text() != text, name);
                QTest::keyClick(edit, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
                QCOMPARE(edit->text(), text);
                // This last undo isn't redone, so the removed text is still waiting in the history
                // when Clear all is clicked.
                QTest::keyClick(edit, Qt::Key_Z, Qt::ControlModifier);
            }
        }

        QTest::mouseClick(w->Button("Button5"), Qt::LeftButton);

        // Nothing comes back, by any undo or redo key or by the context menu.
        for (const char* name : {"Edit1", "Edit2", "Edit3"}) {
            QLineEdit* edit = w->Edit(name);
            QVERIFY2(edit->text().isEmpty(), name);
            edit->setFocus();
            // Undo comes first, then redo by both of its usual shortcuts, then undo once more in
            // case one of the redo keys left something to go back to. The text is checked after
            // each key, since a later one could hide what an earlier one brought back.
            for (const QKeyCombination keys :
                 {Qt::ControlModifier | Qt::Key_Z,
                  Qt::ControlModifier | Qt::ShiftModifier | Qt::Key_Z,
                  Qt::ControlModifier | Qt::Key_Y, Qt::ControlModifier | Qt::Key_Z}) {
                QTest::keyClick(edit, keys.key(), keys.keyboardModifiers());
                QVERIFY2(edit->text().isEmpty(), name);
            }
            QVERIFY2(!edit->isUndoAvailable() && !edit->isRedoAvailable(), name);
            // Toolkit menus offer Undo and Redo only on a field that can be edited, so Edit3 is
            // left out here. In the other two the entries must be there but greyed out.
            if (!edit->isReadOnly()) {
                QMenu* menu = OpenContextMenu(edit);
                for (const char* action : {"&Undo", "&Redo"}) {
                    QVERIFY2(MenuAction(menu, action) != nullptr, action);
                    QVERIFY2(!MenuAction(menu, action)->isEnabled(), action);
                }
                menu->close();
            }
        }
    }

    // Clear all empties the clipboard only while it still holds something copied or cut from
    // Message or Key. A copied Result stays, and so does anything that has replaced the copy
    // since.
    void clearAllGivesUpTheClipboard_data() {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("kept");
        QTest::addRow("copied from Message by key") << "Edit1"
                                                    << "Ctrl+C" << false;
        QTest::addRow("cut from Key by key") << "Edit2"
                                             << "Ctrl+X" << false;
        QTest::addRow("copied from Key by context menu") << "Edit2"
                                                         << "menu copy" << false;
        QTest::addRow("cut from Message by context menu") << "Edit1"
                                                          << "menu cut" << false;
        QTest::addRow("Result copied, kept") << "Edit3"
                                             << "Ctrl+C" << true;
        QTest::addRow("Message copied, then Result, kept") << "Edit1"
                                                           << "then Result" << true;
        QTest::addRow("Key copied, then something else, kept") << "Edit2"
                                                               << "then other" << true;
    }
    void clearAllGivesUpTheClipboard() {
        QFETCH(QString, field);
        QFETCH(QString, how);
        QFETCH(bool, kept);
        w->Edit("Edit1")->setText(QStringLiteral("HELLO"));
        w->Edit("Edit2")->setText(QStringLiteral("ABCDE"));
        w->Edit("Edit3")->setText(QStringLiteral("IGOPT"));
        // Emptied first, so the comparison after the copy proves that this copy put the text
        // there.
        QGuiApplication::clipboard()->clear();
        const auto copy = [](QLineEdit* edit, const QString& way) {
            edit->setFocus();
            edit->selectAll();
            if (way.startsWith(QLatin1String("menu"))) {
                QMenu* menu = OpenContextMenu(edit);
                QAction* action =
                    MenuAction(menu, way.endsWith(QLatin1String("cut")) ? "Cu&t" : "&Copy");
                QVERIFY(action != nullptr);
                action->trigger();
                menu->close();
            } else {
                // Only "Ctrl+X" cuts. The two rows whose way begins with "then" also copy with
                // Ctrl+C; their second step comes after the first copy has been checked.
                QTest::keyClick(edit, way == "Ctrl+X" ? Qt::Key_X : Qt::Key_C, Qt::ControlModifier);
            }
        };
        QLineEdit* edit = w->Edit(field.toLatin1().constData());
        // Read before copying, because a cut leaves the field empty.
        const QString text = edit->text();
        copy(edit, how);
        QCOMPARE(QGuiApplication::clipboard()->text(), text);
        // For the "then" rows this is only a first value, replaced below by what the second step
        // put on the clipboard.
        QString expected = kept ? text : QString();
        if (how == "then Result") {
            copy(w->Edit("Edit3"), QStringLiteral("Ctrl+C"));
            expected = QStringLiteral("IGOPT");
        } else if (how == "then other") {
            QGuiApplication::clipboard()->setText(QStringLiteral("from elsewhere"));
            expected = QStringLiteral("from elsewhere");
        }

        QTest::mouseClick(w->Button("Button5"), Qt::LeftButton);

        QCOMPARE(QGuiApplication::clipboard()->text(), expected);
    }

    // HELLO with ABCDE: H (8) and A (1) make 9, an I, and so on to IGOPT; subtracting gives 7, a
    // G, and so on to GCIHJ. Alt+C expects both texts empty. Button2 stands for a focus outside
    // the fields.
    void mnemonicsWorkFromAnyControl_data() {
        QTest::addColumn<QString>("focus");
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("result");
        const QString message = QStringLiteral("HELLO");
        for (const char* focus : {"Edit1", "Edit2", "Edit3", "Button2"}) {
            QTest::addRow("Alt+E in %s", focus) << focus << int(Qt::Key_E) << message << "IGOPT";
            QTest::addRow("Alt+D in %s", focus) << focus << int(Qt::Key_D) << message << "GCIHJ";
            QTest::addRow("Alt+C in %s", focus) << focus << int(Qt::Key_C) << ""
                                                << "";
        }
    }
    void mnemonicsWorkFromAnyControl() {
        QFETCH(QString, focus);
        QFETCH(int, key);
        QFETCH(QString, message);
        QFETCH(QString, result);
        w->Edit("Edit1")->setText(QStringLiteral("HELLO"));
        w->Edit("Edit2")->setText(QStringLiteral("ABCDE"));
        w->Edit("Edit3")->setText(QStringLiteral("EARLIER"));
        QWidget* target = Find<QWidget>(w->form1.get(), focus.toLatin1().constData());
        target->setFocus();

        QTest::keyClick(target, Qt::Key(key), Qt::AltModifier);

        // Waits, because a mnemonic's click follows the key after a short delay. The fields are
        // compared only after that, when the button has done its work.
        QTRY_COMPARE(w->Edit("Edit3")->text(), result);
        QCOMPARE(w->Edit("Edit1")->text(), message);
        // The rows where the message ends up empty are the Clear all ones, so an empty message
        // means the key must be gone too.
        QCOMPARE(w->Edit("Edit2")->text(), message.isEmpty() ? QString() : "ABCDE");
        // A mnemonic presses the button without moving the focus, so the user can go on typing in
        // the same field.
        QCOMPARE(QApplication::focusWidget(), target);
    }

    void altLetterTypesNothing_data() {
        QTest::addColumn<QString>("focus");
        QTest::addColumn<int>("key");
        for (const char* focus : {"Edit1", "Edit2", "Edit3"}) {
            QTest::addRow("Alt+H (Help is disabled) in %s", focus) << focus << int(Qt::Key_H);
            QTest::addRow("Alt+X (no mnemonic) in %s", focus) << focus << int(Qt::Key_X);
            QTest::addRow("Alt+O (About's mnemonic) in %s", focus) << focus << int(Qt::Key_O);
        }
    }
    // Looks for three wrong effects of Alt with a letter: the letter typed into the field, a
    // button pressed, or About opened. The result is left at "EARLIER", so a calculation would
    // show as well.
    void altLetterTypesNothing() {
        QFETCH(QString, focus);
        QFETCH(int, key);
        w->Edit("Edit1")->setText(QStringLiteral("HELLO"));
        w->Edit("Edit2")->setText(QStringLiteral("ABCDE"));
        w->Edit("Edit3")->setText(QStringLiteral("EARLIER"));
        QSignalSpy helpClicks(w->Button("Button3"), &QPushButton::clicked);
        auto* target = Find<QLineEdit>(w->form1.get(), focus.toLatin1().constData());
        target->setFocus();
        // Puts the cursor inside the text, so a typed letter would change it, and a selection left
        // by the focus change can't interfere.
        target->setCursorPosition(2);

        QTest::keyClick(target, Qt::Key(key), Qt::AltModifier);
        // Has to come straight after the key, while a wrongly matched button would still be held
        // down; later it would have been released again.
        QVERIFY(!AnyButtonDown(*w));
        // A real click on the disabled Help button must count for nothing either, so the spy has
        // to show no click at all.
        QTest::mouseClick(w->Button("Button3"), Qt::LeftButton);

        QCOMPARE(w->Edit("Edit1")->text(), QStringLiteral("HELLO"));
        QCOMPARE(w->Edit("Edit2")->text(), QStringLiteral("ABCDE"));
        QCOMPARE(w->Edit("Edit3")->text(), QStringLiteral("EARLIER"));
        QCOMPARE(helpClicks.count(), 0);
        QVERIFY(!w->form2->isVisible());
    }

    void enterAndSpace_data() {
        QTest::addColumn<QString>("focus");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QString>("result");
        const int none = Qt::NoModifier;
        const int keypad = Qt::KeypadModifier;
        QTest::addRow("Enter in Message presses nothing")
            << "Edit1" << int(Qt::Key_Return) << none << "EARLIER";
        QTest::addRow("keypad Enter in Key presses nothing")
            << "Edit2" << int(Qt::Key_Enter) << keypad << "EARLIER";
        QTest::addRow("Enter in Result presses nothing")
            << "Edit3" << int(Qt::Key_Return) << none << "EARLIER";
        QTest::addRow("Enter on Encrypt") << "Button1" << int(Qt::Key_Return) << none << "IGOPT";
        QTest::addRow("keypad Enter on Decrypt")
            << "Button2" << int(Qt::Key_Enter) << keypad << "GCIHJ";
        QTest::addRow("Space on Encrypt") << "Button1" << int(Qt::Key_Space) << none << "IGOPT";
        QTest::addRow("Enter on Clear all") << "Button5" << int(Qt::Key_Return) << none << "";
    }
    // Compares at once, with no waiting: keyClick sends press and release, and a focused button
    // reacts to Enter or Space while these are handled. In the three field rows "EARLIER" must
    // stay, which shows that no button acts as the window's default.
    void enterAndSpace() {
        QFETCH(QString, focus);
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(QString, result);
        w->Edit("Edit1")->setText(QStringLiteral("HELLO"));
        w->Edit("Edit2")->setText(QStringLiteral("ABCDE"));
        w->Edit("Edit3")->setText(QStringLiteral("EARLIER"));
        QWidget* target = Find<QWidget>(w->form1.get(), focus.toLatin1().constData());
        target->setFocus();

        QTest::keyClick(target, Qt::Key(key), Qt::KeyboardModifiers(modifiers));

        QCOMPARE(w->Edit("Edit3")->text(), result);
    }

    // Tabbing starts in Edit1 and each list ends with it, so a row also proves that the order
    // closes into a ring. The two lists differ only in Button3, between Edit3 and Button4.
    void tabOrder_data() {
        QTest::addColumn<bool>("helpEnabled");
        QTest::addColumn<QStringList>("order");
        QTest::addRow("Help disabled is skipped")
            << false
            << QStringList{"Edit2", "Button1", "Button2", "Edit3", "Button4", "Button5", "Edit1"};
        // Help cannot be enabled by the user; enabling it shows its place in the chain.
        QTest::addRow("Help's place in the chain")
            << true << QStringList{"Edit2",   "Button1", "Button2", "Edit3",
                                   "Button3", "Button4", "Button5", "Edit1"};
    }
    void tabOrder() {
        QFETCH(bool, helpEnabled);
        QFETCH(QStringList, order);
        w->Button("Button3")->setEnabled(helpEnabled);
        w->Edit("Edit1")->setFocus();
        QStringList visited;
        for (qsizetype i = 0; i < order.size(); ++i) {
            // Each Tab goes to whatever has the focus at that moment, as a keyboard would send it;
            // there are as many presses as names in the list.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            visited << QApplication::focusWidget()->objectName();
        }
        QCOMPARE(visited, order);
    }

    void noLengthLimit_data() {
        QTest::addColumn<QString>("field");
        QTest::addRow("Message") << "Edit1";
        QTest::addRow("Key") << "Edit2";
    }
    void noLengthLimit() {
        QFETCH(QString, field);
        // Past the toolkit's usual cap of 32767 both by setting and by typing on.
        auto* edit = Find<QLineEdit>(w->form1.get(), field.toLatin1().constData());
        edit->setText(QString(40000, QLatin1Char('A')));
        edit->setFocus();
        // Moves to the end without selecting; with a selection, the letters typed next would
        // replace text instead of adding to it.
        edit->end(false);
        QTest::keyClicks(edit, QStringLiteral("BC"));
        QCOMPARE(edit->text().size(), 40002);
    }

    void longResultIsNotCutAndShowsItsStart_data() {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("expected");
        // 8000 groups of five and the 7999 spaces between them.
        QString groups = QStringLiteral("BBBBB");
        // Starts at 1 because the first group is already there. A (1) with A (1) is 2, a B, so
        // each group is BBBBB; 40000 letters need no padding.
        for (int i = 1; i < 8000; ++i) {
            groups += QStringLiteral(" BBBBB");
        }
        QTest::addRow("Encrypt") << "Button1" << groups;
        // A less A is 0, which wraps round to Z. Decrypted text isn't grouped, so it has exactly
        // as many characters as the message.
        QTest::addRow("Decrypt") << "Button2" << QString(40000, QLatin1Char('Z'));
    }
    void longResultIsNotCutAndShowsItsStart() {
        QFETCH(QString, button);
        QFETCH(QString, expected);
        QLineEdit* result = w->Edit("Edit3");
        result->setText(QStringLiteral("EARLIER"));
        // Leaves the cursor at the end of the old text, so the 0 expected later can't be left over
        // from before the click.
        result->end(false);
        w->Edit("Edit1")->setText(QString(40000, QLatin1Char('A')));
        w->Edit("Edit2")->setText(QString(40000, QLatin1Char('A')));
        QTest::mouseClick(w->Button(button.toLatin1().constData()), Qt::LeftButton);
        QCOMPARE(result->text(), expected);
        // The first characters are the ones in sight: the cursor stands before them.
        QCOMPARE(result->cursorPosition(), 0);
        // Painting is when a line edit settles how far its text is scrolled, so the field is
        // painted before the cursor's rectangle is asked for.
        result->repaint();
        const QRect cursor = result->inputMethodQuery(Qt::ImCursorRectangle).toRect();
        // Position 0 alone doesn't prove that the start is in sight. The cursor must also be drawn
        // within the field's left quarter, which it would not be if the text were still scrolled.
        QVERIFY2(cursor.right() >= 0 && cursor.left() < result->width() / 4,
                 qPrintable(QString::number(cursor.left())));
    }

    void shortResultLooksAsEverAfterALongOne() {
        // A long result is laid out more cheaply than a short one; the next short one must not
        // keep that look. A key of Z leaves every letter as it is.
        const auto encrypt = [this](const QString& message) {
            w->Edit("Edit1")->setText(message);
            // Z (26) takes each letter once round the alphabet. Spaces in the message need no key
            // letter, so a key as long as the whole message is more than enough.
            w->Edit("Edit2")->setText(QString(message.size(), QLatin1Char('Z')));
            QTest::mouseClick(w->Button("Button1"), Qt::LeftButton);
        };
        // Pairs that a kerned face sets closer together.
        const QString kerned = QStringLiteral("LTAVP ATAWA YOLYT");
        QLineEdit* result = w->Edit("Edit3");
        encrypt(kerned);
        // The image of the first short result is the yardstick. The same text is produced again
        // after a long one and compared pixel by pixel, so the window must be in the same state
        // both times.
        const QImage before = result->grab().toImage();
        encrypt(QString(40000, QLatin1Char('A')));
        encrypt(kerned);
        // Fifteen letters in groups of five come out exactly as they went in, spaces included.
        // This check goes first, so a difference in the images can't come from a different text.
        QCOMPARE(result->text(), kerned);
        QCOMPARE(result->grab().toImage(), before);
    }

    // Positions, sizes and captions are written out here as numbers, apart from the shared table
    // that the other form test compares against, so a change in that table shows up here.
    void controls_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QRect>("rect");
        QTest::addColumn<QString>("text");
        QTest::addRow("Message label") << "Label1" << QRect(8, 8, 44, 14) << "Message";
        QTest::addRow("Key label") << "Label2" << QRect(8, 56, 19, 14) << "Key";
        QTest::addRow("Result label") << "Label3" << QRect(8, 144, 30, 14) << "Result";
        QTest::addRow("Message") << "Edit1" << QRect(8, 24, 257, 22) << "";
        QTest::addRow("Key") << "Edit2" << QRect(8, 72, 257, 22) << "";
        QTest::addRow("Result") << "Edit3" << QRect(8, 160, 257, 22) << "";
        QTest::addRow("Encrypt") << "Button1" << QRect(8, 112, 75, 22) << "&Encrypt";
        QTest::addRow("Decrypt") << "Button2" << QRect(104, 112, 75, 22) << "&Decrypt";
        QTest::addRow("Help") << "Button3" << QRect(208, 200, 57, 22) << "&Help";
        QTest::addRow("About") << "Button4" << QRect(8, 200, 73, 22) << "&About";
        QTest::addRow("Clear all") << "Button5" << QRect(104, 200, 75, 22) << "&Clear all";
    }
    void controls() {
        QFETCH(QString, name);
        QFETCH(QRect, rect);
        QFETCH(QString, text);
        auto* control = Find<QWidget>(w->form1.get(), name.toLatin1().constData());
        if (auto* label = qobject_cast<QLabel*>(control)) {
            // Labels follow their text: a stand-in face may need a pixel or two more.
            QCOMPARE(label->pos(), rect.topLeft());
            QCOMPARE(label->height(), rect.height());
            QVERIFY(label->width() >= rect.width() && label->width() <= rect.width() + 4);
            // The ink of the caption must end inside the label, or its last letter would be cut
            // off. This is why a label may grow by up to 4 pixels.
            QVERIFY(QFontMetrics(label->font()).tightBoundingRect(text).right() < label->width());
        } else {
            QCOMPARE(control->geometry(), rect);
        }
        QCOMPARE(control->font().family(), QStringLiteral("Arial"));
        QCOMPARE(control->font().pointSize(), 8);
        QCOMPARE(control->property("text").toString(), text);
        if (auto* button = qobject_cast<QPushButton*>(control)) {
            // A default button would answer Enter from a field, which enterAndSpace rules out.
            QVERIFY(!button->isDefault());
        }
    }

    void labelsNameTheirFields_data() {
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("name");
        QTest::addRow("Message") << "Label1"
                                 << "Edit1"
                                 << "Message";
        QTest::addRow("Key") << "Label2"
                             << "Edit2"
                             << "Key";
        QTest::addRow("Result") << "Label3"
                                << "Edit3"
                                << "Result";
    }
    void labelsNameTheirFields() {
        QFETCH(QString, label);
        QFETCH(QString, field);
        QFETCH(QString, name);
        auto* edit = Find<QLineEdit>(w->form1.get(), field.toLatin1().constData());
        // The buddy link is what ties a label to its field; a screen reader gets the field's name
        // through it, as checked below.
        QCOMPARE(Find<QLabel>(w->form1.get(), label.toLatin1().constData())->buddy(), edit);
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(edit);
        QVERIFY(accessible != nullptr);
        QCOMPARE(accessible->text(QAccessible::Name), name);
    }

    void window() {
        drenvik::TForm1& form = *w->form1;
        QCOMPARE(form.windowTitle(), QStringLiteral("Drenvik"));
        QCOMPARE(form.size(), QSize(276, 231));
        QCOMPARE(form.minimumSize(), form.maximumSize());
        const Qt::WindowFlags flags = form.windowFlags();
        // With this hint the window gets only the title bar parts that are asked for, so each
        // wanted one is checked, and the maximize button must be missing.
        QVERIFY(flags.testFlag(Qt::CustomizeWindowHint));
        QVERIFY(flags.testFlag(Qt::WindowMinimizeButtonHint));
        QVERIFY(flags.testFlag(Qt::WindowCloseButtonHint));
        QVERIFY(flags.testFlag(Qt::WindowSystemMenuHint));
        QVERIFY(!flags.testFlag(Qt::WindowMaximizeButtonHint));
        const QFontInfo face(form.font());
        QVERIFY2(face.family() == "Arial" || face.family() == "Liberation Sans",
                 qPrintable(face.family()));
        QVERIFY(w->Edit("Edit3")->isReadOnly());
        QVERIFY(!w->Button("Button3")->isEnabled());
        for (const char* name : {"Edit1", "Edit2", "Edit3"}) {
            QVERIFY2(w->Edit(name)->text().isEmpty(), name);
        }
    }

    void aboutOpensAndCloses_data() {
        QTest::addColumn<QString>("open");
        QTest::addColumn<QString>("close");
        QTest::addRow("About clicked, OK clicked") << "click"
                                                   << "OK click";
        QTest::addRow("Alt+A from Message, Alt+O") << "Alt+A"
                                                   << "Alt+O";
        QTest::addRow("Enter on About, close box") << "Enter"
                                                   << "close box";
        // Escape is no key of About's: it has no cancel button.
        QTest::addRow("Space on About, Escape leaves it open, Enter on OK") << "Space"
                                                                            << "Escape, Enter";
        QTest::addRow("Alt+A from Message, Enter on OK") << "Alt+A"
                                                         << "Enter";
    }
    // Opens About in one way, lets an AboutCloser close it in another, and does so twice.
    // Afterwards the fields must hold what they held before, and the main window must still take a
    // mnemonic.
    void aboutOpensAndCloses() {
        QFETCH(QString, open);
        QFETCH(QString, close);
        w->Edit("Edit1")->setText(QStringLiteral("HELLO"));
        w->Edit("Edit2")->setText(QStringLiteral("ABCDE"));
        w->Edit("Edit3")->setText(QStringLiteral("EARLIER"));
        QPushButton* about = w->Button("Button4");

        // Twice: the second showing must be the same window, working the same way.
        bool escapeLeftItOpen = true;
        WId nativeId = 0;
        for (int round = 0; round < 2; ++round) {
            // Created before About is opened, because a click on the button doesn't return until
            // the dialog is closed. A new one is made for each round, since a closer acts only
            // once.
            AboutCloser closer(w->form2, [close, &escapeLeftItOpen](QDialog* dialog) {
                QPushButton* ok = Find<QPushButton>(dialog, "Button1");
                if (close == "OK click") {
                    QTest::mouseClick(ok, Qt::LeftButton);
                } else if (close == "Alt+O") {
                    QTest::keyClick(ok, Qt::Key_O, Qt::AltModifier);
                } else if (close == "Escape, Enter") {
                    QTest::keyClick(ok, Qt::Key_Escape);
                    // Combined with the earlier value, so a failure in the first round isn't lost
                    // in the second. Ways of closing that don't use Escape leave it true.
                    escapeLeftItOpen = escapeLeftItOpen && dialog->isVisible();
                    QTest::keyClick(ok, Qt::Key_Return);
                } else if (close == "Enter") {
                    QTest::keyClick(ok, Qt::Key_Return);
                } else {
                    // Closes the native window, as the close box in its title bar does, instead of
                    // calling the dialog's own methods.
                    dialog->windowHandle()->close();
                }
            });
            if (open == "click") {
                QTest::mouseClick(about, Qt::LeftButton);
            } else if (open == "Alt+A") {
                w->Edit("Edit1")->setFocus();
                // Returns before About is up, as the mnemonic clicks a little later. The dialog
                // then opens and closes during the wait below.
                QTest::keyClick(w->Edit("Edit1"), Qt::Key_A, Qt::AltModifier);
            } else {
                about->setFocus();
                QTest::keyClick(about, open == "Enter" ? Qt::Key_Return : Qt::Key_Space);
            }
            // After a click or a key on the button itself the dialog is already closed, but the
            // closer may need one more tick to notice. After Alt+A the whole showing takes place
            // in here.
            QTRY_VERIFY(closer.closedItself());
            QVERIFY(closer.sawModal());
            // The window system hands activity back in its own time, so this waits; the next
            // round's keys and the final mnemonic depend on it.
            QTRY_VERIFY(w->form1->isActiveWindow());
            // One native window from start-up to exit: closing only hides it.
            QVERIFY(w->form2->internalWinId() != 0);
            // The first round has nothing to compare with and checks the id against itself. The
            // second compares with the id kept from the first, so a window made anew would show.
            QCOMPARE(w->form2->internalWinId(), round == 0 ? w->form2->internalWinId() : nativeId);
            nativeId = w->form2->internalWinId();
        }
        QVERIFY(escapeLeftItOpen);

        // The search goes through all descendants, so it would also find a second About window
        // created by either opening.
        QCOMPARE(w->form1->findChildren<drenvik::TForm2*>().size(), 1);
        QCOMPARE(w->Edit("Edit1")->text(), QStringLiteral("HELLO"));
        QCOMPARE(w->Edit("Edit2")->text(), QStringLiteral("ABCDE"));
        QCOMPARE(w->Edit("Edit3")->text(), QStringLiteral("EARLIER"));
        // Still usable from the keyboard: mnemonics only reach the active window.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_E, Qt::AltModifier);
        // HELLO with ABCDE again gives IGOPT, so the buttons, the mnemonics and the fields all
        // still work after the dialog has been shown twice.
        QTRY_COMPARE(w->Edit("Edit3")->text(), QStringLiteral("IGOPT"));
    }
};

QTEST_MAIN(MainWindowTest)
#include "main_window_test.moc"
