#include "ui/settings/ManualWebView.h"
#include "ui/settings/UserManualDialog.h"
#include "ui/settings/UserManualPages.h"
#include "ui/settings/UserManualWindow.h"

#include "platform/CommonDataRoot.h"
#include "processor/YSRALimiterAudioProcessor.h"
#include "ui/bars/BottomBarPanel.h"
#include "ui/bars/BottomMenuComponent.h"
#include "ui/bars/BottomMenuPopup.h"
#include "ui/editor/MasterEditor.h"
#include "ui/editor/YSRALimiterAudioProcessorEditorV2.h"
#include "support/FakeWindowNotices.h"
#include "support/TempFolder.h"
#include "support/WaitFor.h"
#include "ui/foundation/LocaleManager.h"
#include "ui/widgets/WidgetTestSupport.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <fstream>
#include <gtest/gtest-spi.h>
#include <juce_gui_extra/juce_gui_extra.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

using namespace WidgetTest;

/*  Closing the real web view at awkward moments. A fault here hangs the process, so each case
    runs in a child process of this test program that the parent ends if it outlasts its bound. */

namespace
{
constexpr const char* scenarioVariable = "KORVANE_WEB_VIEW_CLOSE_SCENARIO";
constexpr const char* resultVariable = "KORVANE_WEB_VIEW_CLOSE_RESULT";

juce::String readProcFile (const juce::File& file)
{
    std::ifstream in (file.getFullPathName().toStdString());
    std::string text ((std::istreambuf_iterator<char> (in)), std::istreambuf_iterator<char>());
    return juce::String (text);
}

/** The framework's browser thread spins while it is idle; it sleeps only while it waits for the
    message thread to run a command the browser child sent. */
bool browserThreadWaitsOnTheMessageThread()
{
    for (const auto& task : juce::File ("/proc/self/task").findChildFiles (juce::File::findDirectories, false))
        if (readProcFile (task.getChildFile ("comm")).trim() == "Webview")
            return readProcFile (task.getChildFile ("stat")).fromLastOccurrenceOf (") ", false, false).startsWithChar ('S');
    return false;
}

/** This process's forked children: here only the framework's browser child. */
juce::Array<int> childProcessIds()
{
    juce::Array<int> ids;
    for (const auto& entry : juce::File ("/proc").findChildFiles (juce::File::findDirectories, false))
    {
        if (! entry.getFileName().containsOnly ("0123456789"))
            continue;
        const auto stat = readProcFile (entry.getChildFile ("stat"));
        const auto parent = stat.fromLastOccurrenceOf (") ", false, false).fromFirstOccurrenceOf (" ", false, false).getIntValue();
        if (parent == (int) getpid())
            ids.add (entry.getFileName().getIntValue());
    }
    return ids;
}

/** This process's open files, the listing's own among them. */
int openFileCount()
{
    int count = 0;
    if (auto* dir = opendir ("/proc/self/fd"))
    {
        while (auto* entry = readdir (dir))
            count += entry->d_name[0] != '.' ? 1 : 0;
        closedir (dir);
    }
    return count;
}

juce::String page (const juce::String& title)
{
    return UserManual::withSearchScript ("<html>\n<head><title>" + title + "</title></head>\n<body><div class=\"docs-content\">"
                                         "<p>Gain and gain</p></div></body>\n</html>");
}

/** How a scenario child ended, as waitpid told it: the framework's child process class reads a
    child killed by a signal as one that exited with 0. */
struct ScenarioResult
{
    bool started = false, finished = false;
    pid_t pid = -1;
    int status = 0, waitError = 0;
    juce::String report, output;

    juce::String howItEnded() const
    {
        if (! started)
            return "never started";
        if (! finished)
            return "still running at its bound";
        if (waitError != 0)
            return "could not be waited for (" + juce::String (std::strerror (waitError)) + ")";
        if (WIFEXITED (status))
            return "exited with " + juce::String (WEXITSTATUS (status));
        if (WIFSIGNALED (status))
        {
            const auto number = WTERMSIG (status);
            const auto* abbreviation = sigabbrev_np (number);
            return "killed by signal " + juce::String (number) + " ("
                 + (abbreviation != nullptr ? "SIG" + juce::String (abbreviation) : juce::String (strsignal (number))) + ")";
        }
        return "ended with status " + juce::String (status);
    }
};

/** A NUL-ended list of pointers into `texts`, as exec takes them. */
std::vector<char*> pointersInto (std::vector<std::string>& texts)
{
    std::vector<char*> pointers;
    for (auto& text : texts)
        pointers.push_back (text.data());
    pointers.push_back (nullptr);
    return pointers;
}

/** Runs one scenario in a child process; a child that outlasts `boundMs` is ended and counts as
    hung. */
ScenarioResult runScenario (const juce::String& scenario, int boundMs = 120000)
{
    TempFolder temp;
    const auto report = temp.folder.getChildFile ("result.json");
    const auto output = temp.folder.getChildFile ("output.txt");
    const auto self = juce::File::getSpecialLocation (juce::File::currentExecutableFile).getFullPathName().toStdString();

    std::vector<std::string> arguments { self, "--gtest_filter=ManualWebViewCloseChild.*",
        "--gtest_output=json:" + report.getFullPathName().toStdString() };
    std::vector<std::string> environment;
    for (auto** entry = environ; *entry != nullptr; ++entry)
    {
        const juce::String text (*entry);
        if (! text.startsWith (juce::String (scenarioVariable) + "=") && ! text.startsWith (juce::String (resultVariable) + "="))
            environment.emplace_back (*entry);
    }
    environment.push_back (std::string (scenarioVariable) + "=" + scenario.toStdString());
    environment.push_back (std::string (resultVariable) + "=" + report.getFullPathName().toStdString());

    // No output pipes: the browser child and its helpers inherit them and could hold them open.
    // A file keeps what the child said for a failure's message.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init (&actions);
    posix_spawn_file_actions_addopen (&actions, STDOUT_FILENO, output.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_adddup2 (&actions, STDOUT_FILENO, STDERR_FILENO);
    auto argumentPointers = pointersInto (arguments);
    auto environmentPointers = pointersInto (environment);
    ScenarioResult result;
    auto& pid = result.pid;
    result.started = posix_spawn (&pid, self.c_str(), &actions, nullptr, argumentPointers.data(), environmentPointers.data()) == 0;
    posix_spawn_file_actions_destroy (&actions);
    if (! result.started)
        return result;

    result.finished = TestWait::until ([&]
        {
            const auto waited = waitpid (pid, &result.status, WNOHANG);
            if (waited < 0 && errno != EINTR)
                result.waitError = errno;
            return waited == pid || result.waitError != 0; },
        std::chrono::milliseconds (boundMs));
    if (! result.finished)
    {
        kill (pid, SIGKILL); // not reaped yet, so still this child's id
        waitpid (pid, nullptr, 0);
    }
    result.report = report.loadFileAsString();
    result.output = output.loadFileAsString().getLastCharacters (4000);
    return result;
}

void expectScenarioPassed (const juce::String& scenario, const ScenarioResult& result)
{
    ASSERT_TRUE (result.started) << scenario << ": the child process could not be started";
    ASSERT_TRUE (result.finished) << scenario << ": the child process hung and was ended";
    EXPECT_EQ (result.howItEnded(), juce::String ("exited with 0")) << scenario << ", what it wrote:\n" << result.output;
    EXPECT_TRUE (result.report.contains ("\"result\": \"COMPLETED\"")) << result.report;
    EXPECT_FALSE (result.report.contains ("\"failure\":")) << result.report;
}

void expectScenarioPasses (const juce::String& scenario, int boundMs = 120000)
{
    expectScenarioPassed (scenario, runScenario (scenario, boundMs));
}

/** A real view on screen, showing a page of its own. */
struct ShownView
{
    ShownView()
    {
        EXPECT_TRUE (UserManual::writePageCopy (first, page ("first")));
        EXPECT_TRUE (UserManual::writePageCopy (second, page ("second")));
        view = ManualWebView::create();
        view->onPageFinished = [this] (const juce::String& url)
        { finished.add (url); };
        content.setSize (640, 400);
        content.addAndMakeVisible (*view);
        view->setBounds (content.getLocalBounds());
        window = std::make_unique<Window> (content);
    }

    static juce::String addressOf (const juce::File& file) { return juce::URL (file).toString (false); }

    TempFolder folder;
    const juce::File first = folder.folder.getChildFile ("first.html");
    const juce::File second = folder.folder.getChildFile ("second.html");
    juce::StringArray finished;
    juce::Component content;
    std::unique_ptr<ManualWebView> view;
    std::unique_ptr<Window> window;
};

// Guards against a host thread that holds the message lock hanging for ever when it deletes the
// view while the browser thread waits for the message thread to run the child's command.
void closeOnAHostThreadWhileTheBrowserWaits()
{
    ShownView shown;
    shown.view->navigate (ShownView::addressOf (shown.first));
    ASSERT_TRUE (pumpUntil ([&]
        { return shown.finished.joinIntoString (" ").contains ("first.html"); }, 30000))
        << shown.finished.joinIntoString (" ");

    std::atomic<bool> closed { false }, sawTheWait { false };
    std::thread host ([&]
        {
            const juce::MessageManagerLock lock;
            // The child asks whether it may go to the page; the lock keeps the message thread
            // from answering, so the browser thread waits.
            shown.view->navigate (ShownView::addressOf (shown.second));
            sawTheWait = TestWait::until ([]
                { return browserThreadWaitsOnTheMessageThread(); });
            shown.view.reset();
            closed = true; });
    pumpUntil ([&]
        { return closed.load(); }, 60000);
    host.join();
    EXPECT_TRUE (sawTheWait.load()) << "the browser thread never waited on the message thread";
    EXPECT_TRUE (pumpUntil ([]
        { return ManualWebView::retiredViewsPending() == 0; }, 60000));
}

void openAndCloseTheManualWindowTwentyTimes()
{
    TempFolder data;
    ScopedDataRootOverride root { data.folder };
    LocaleManager::getInstance().loadEmbeddedLanguage ("en");
    for (const auto* code : { "en", "de" })
    {
        const auto file = UserManual::manualFileForLanguage (code);
        ASSERT_TRUE (file.getParentDirectory().createDirectory());
        ASSERT_TRUE (file.replaceWithText (page (code), false, false, "\n"));
    }

    // Closed at once, a little later, while a search runs and while another language loads. The
    // framework's idle browser thread spins on a core, so a few closed views at most are let
    // overlap, or the children would starve each other on a small machine.
    // Files are counted once the first view has come and gone, so that what the display
    // connection and the framework open only once is in both counts.
    int openFilesAfterTheFirst = -1;
    for (int i = 0; i < 20; ++i)
    {
        ASSERT_TRUE (pumpUntil ([i]
            { return ManualWebView::retiredViewsPending() < (i == 1 ? 1 : 3); }, 120000));
        if (i == 1)
            openFilesAfterTheFirst = openFileCount();
        auto window = std::make_unique<UserManualWindow>();
        window->setVisible (true);
        auto* dialog = window->getDialog();
        ASSERT_NE (dialog, nullptr);
        if (i % 4 == 1)
            pump (i);
        else if (i % 4 == 2)
            dialog->search ("gain");
        else if (i % 4 == 3)
            dialog->setLanguage ("de");
        window.reset();
    }
    EXPECT_TRUE (pumpUntil ([]
        { return ManualWebView::retiredViewsPending() == 0; }, 150000))
        << ManualWebView::retiredViewsPending() << " views were never deleted";
    // Each closed view's pipes, process handle and window go with it.
    EXPECT_EQ (openFileCount(), openFilesAfterTheFirst);
}

// Guards against the program's exit hanging on a view closed just before it.
void closeRightBeforeTheProgramEnds()
{
    ShownView shown;
    shown.view->navigate (ShownView::addressOf (shown.first));
    shown.view.reset();
}
// Guards against a browser child that died making the program's end wait minutes for its answer.
void closeAfterTheBrowserChildDied()
{
    ShownView shown;
    shown.view->navigate (ShownView::addressOf (shown.first));
    ASSERT_TRUE (pumpUntil ([&]
        { return shown.finished.joinIntoString (" ").contains ("first.html"); }, 30000));
    const auto children = childProcessIds();
    ASSERT_FALSE (children.isEmpty());
    // Ended by SIGTERM when slow to leave, the child must leave with an exit status, or the
    // framework's wait for it never ends: so it catches the signal.
    for (auto id : children)
    {
        const auto caught = readProcFile (juce::File ("/proc/" + juce::String (id) + "/status"))
                                .fromFirstOccurrenceOf ("SigCgt:", false, false).upToFirstOccurrenceOf ("\n", false, false).trim();
        EXPECT_NE (caught.getHexValue64() & (juce::int64 (1) << (SIGTERM - 1)), 0) << "SigCgt " << caught;
    }
    for (auto id : children)
        ::kill (id, SIGKILL);
    // Killed but not reaped: a zombie until the framework waits for it.
    ASSERT_TRUE (TestWait::until ([&]
        {
            for (auto id : children)
                if (! readProcFile (juce::File ("/proc/" + juce::String (id) + "/stat")).fromLastOccurrenceOf (") ", false, false).startsWithChar ('Z'))
                    return false;
            return true; }));
    shown.view.reset();
}

// Guards against a browser child forked while WebKit's allocator thread here holds its lock: the
// child then hangs before it sends its window, and the framework waits for that for ever.
void webKitsAllocatorLockStaysFree()
{
    ShownView shown; // loads WebKit here and forks the first browser child
    auto* library = dlopen ("libjavascriptcoregtk-4.0.so.18", RTLD_LAZY | RTLD_NOLOAD);
    if (library == nullptr)
        library = dlopen ("libjavascriptcoregtk-4.1.so.0", RTLD_LAZY | RTLD_NOLOAD);
    auto* allocatorLock = library != nullptr ? static_cast<const volatile char*> (dlsym (library, "pas_heap_lock")) : nullptr;
    if (allocatorLock == nullptr)
        GTEST_SKIP() << "this WebKit has no allocator lock of that name";
    // Its thread takes the lock within a fraction of a second while it runs.
    long held = 0;
    const auto end = juce::Time::getMillisecondCounter() + 3000;
    while (juce::Time::getMillisecondCounter() < end)
        held += *allocatorLock != 0 ? 1 : 0;
    EXPECT_EQ (held, 0) << "WebKit's allocator lock was held after the browser child was forked";
    dlclose (library);
}

juce::XEmbedComponent* findWindowEmbedder (juce::Component& parent)
{
    for (auto* child : parent.getChildren())
    {
        if (auto* embedder = dynamic_cast<juce::XEmbedComponent*> (child))
            return embedder;
        if (auto* found = findWindowEmbedder (*child))
            return found;
    }
    return nullptr;
}

// Guards against a closed view's browser being deleted while a call its window embedder posted
// to itself is still queued: notices about the embedded window that the embedder reads after
// the view closed make it take a window again and post such calls.
void windowNoticesKeepComingAfterTheViewCloses()
{
    ShownView shown;
    shown.view->navigate (ShownView::addressOf (shown.first));
    ASSERT_TRUE (pumpUntil ([&]
        { return shown.finished.joinIntoString (" ").contains ("first.html"); }, 30000));
    auto* embedder = findWindowEmbedder (*shown.view);
    if (embedder == nullptr)
        GTEST_SKIP() << "the browser embeds no window here";
    FakeWindowNotices notices (embedder->getHostWindowID());
    ASSERT_TRUE (notices.isSending()) << "no second display connection";
    // Taken up while the view is still open.
    ASSERT_TRUE (pumpUntil ([&]
        { return notices.roundsSent() > 20; }, 30000));
    shown.view.reset();
    ASSERT_TRUE (pumpUntil ([]
        { return ManualWebView::retiredViewsPending() == 0; }, 60000))
        << ManualWebView::retiredViewsPending() << " views were never deleted";
    // And a while after, as what was queued last runs.
    const auto roundsAtTheDeletion = notices.roundsSent();
    EXPECT_TRUE (pumpUntil ([&]
        { return notices.roundsSent() > roundsAtTheDeletion + 100; }, 30000));
    notices.stop();
    pump (50);
}

/** A plug-in instance as a host holds it: processor and editor, its manual window open. */
struct Instance
{
    Instance()
    {
        juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_VST3);
        processor = std::make_unique<YSRALimiterAudioProcessor>();
        juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
        editor.reset (dynamic_cast<MasterEditor*> (processor->createEditor()));
    }

    BottomMenuPopup& popup() { return editor->getFullEditor()->getBottomBar()->getBottomMenu().getPopup(); }

    ManualWebView* openManual()
    {
        popup().showUserManual();
        auto* window = popup().getManualWindow();
        if (window == nullptr || window->getDialog() == nullptr)
            return nullptr;
        auto* view = window->getDialog()->getWebView();
        if (view != nullptr)
        {
            view->onPageFinished = [this] (const juce::String& url)
            { finished.add (url); };
            view->onNavigationRequested = [this] (const juce::String& url)
            { requested.add (url); };
        }
        return view;
    }

    /** As a host ends an instance: the editor first, then the processor. */
    void end()
    {
        editor.reset();
        processor.reset();
    }

    std::unique_ptr<YSRALimiterAudioProcessor> processor;
    std::unique_ptr<MasterEditor> editor;
    juce::StringArray finished, requested;
};

// Guards against ending one instance with its manual open (mid-load, mid-search) hanging the
// host or taking another instance's manual along, and against a host thread ending the last.
void endPluginInstancesWithTheirManualsOpen()
{
    TempFolder data;
    ScopedDataRootOverride root { data.folder };
    LocaleManager::getInstance().loadEmbeddedLanguage ("en");
    const auto file = UserManual::manualFileForLanguage ("en");
    ASSERT_TRUE (file.getParentDirectory().createDirectory());
    // The reporter follows the search script, so it replaces the page's search entry point.
    ASSERT_TRUE (file.replaceWithText ("<html>\n<head><title>m</title></head>\n<body><div class=\"docs-content\"><p>Gain</p></div>\n"
                                       "<script>window.juceSearchManual = function (t) { window.location.href = 'report.html?t=' + encodeURIComponent(t); };</script>\n"
                                       "</body>\n</html>",
        false, false, "\n"));

    // Ended while its first page still loads.
    {
        Instance loading;
        ASSERT_NE (loading.openManual(), nullptr);
        loading.end();
    }

    Instance first, second;
    ASSERT_NE (first.openManual(), nullptr);
    ASSERT_NE (second.openManual(), nullptr);
    ASSERT_TRUE (pumpUntil ([&]
        { return first.finished.joinIntoString (" ").contains ("_temp.html") && second.finished.joinIntoString (" ").contains ("_temp.html"); },
        60000))
        << first.finished.joinIntoString (" ") << " / " << second.finished.joinIntoString (" ");

    // Ended while its search is on its way; its page copies go with it.
    const auto firstCopies = first.popup().getManualWindow()->getDialog()->getPageFolder();
    EXPECT_TRUE (firstCopies.isDirectory());
    first.popup().getManualWindow()->getDialog()->search ("gain");
    first.end();
    EXPECT_FALSE (firstCopies.exists());

    // The other instance's manual still answers.
    second.popup().getManualWindow()->getDialog()->search ("still here");
    ASSERT_TRUE (pumpUntil ([&]
        { return second.requested.joinIntoString (" ").contains ("report.html?t=still%20here"); }, 30000))
        << second.requested.joinIntoString (" ");

    // The last one is ended by a host thread that holds the message lock.
    std::atomic<bool> ended { false };
    std::thread host ([&]
        {
            const juce::MessageManagerLock lock;
            second.end();
            ended = true; });
    pumpUntil ([&]
        { return ended.load(); }, 60000);
    host.join();
    EXPECT_TRUE (pumpUntil ([]
        { return ManualWebView::retiredViewsPending() == 0; }, 120000))
        << ManualWebView::retiredViewsPending() << " views were never deleted";
}

/** Another program of the host's on a pipe each way (a scanner, say), as a host thread starts it. */
struct HostsScanner
{
    pid_t pid = -1;
    int toIt = -1, fromIt = -1;

    HostsScanner()
    {
        int down[2], up[2];
        if (pipe2 (down, O_CLOEXEC) != 0)
            return;
        if (pipe2 (up, O_CLOEXEC) != 0)
        {
            close (down[0]);
            close (down[1]);
            return;
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init (&actions);
        posix_spawn_file_actions_adddup2 (&actions, down[0], 0);
        posix_spawn_file_actions_adddup2 (&actions, up[1], 1);
        char* const arguments[] = { (char*) "cat", nullptr };
        if (posix_spawn (&pid, "/bin/cat", &actions, nullptr, arguments, environ) != 0)
            pid = -1;
        posix_spawn_file_actions_destroy (&actions);
        close (down[0]);
        close (up[1]);
        toIt = down[1];
        fromIt = up[0];
    }

    ~HostsScanner()
    {
        if (pid > 0)
        {
            kill (pid, SIGKILL);
            waitpid (pid, nullptr, 0);
        }
        close (toIt);
        close (fromIt);
    }

    bool isRunning() const { return pid > 0 && waitpid (pid, nullptr, WNOHANG) == 0; }
};

// Guards against three instances' manuals, ended in each order, taking another's manual along,
// and against another program of the host's, started on a pipe as the manuals open, being taken
// for a browser child and ended with them.
void endThreeInstancesInEveryOrder()
{
    TempFolder data;
    ScopedDataRootOverride root { data.folder };
    LocaleManager::getInstance().loadEmbeddedLanguage ("en");
    const auto file = UserManual::manualFileForLanguage ("en");
    ASSERT_TRUE (file.getParentDirectory().createDirectory());
    // Refused, the reporter's address leaves the manual's page in place for the next search.
    ASSERT_TRUE (file.replaceWithText ("<html>\n<head><title>m</title></head>\n<body><div class=\"docs-content\"><p>Gain</p></div>\n"
                                       "<script>window.juceSearchManual = function (t) { window.location.href = 'about:report?t=' + encodeURIComponent(t); };</script>\n"
                                       "</body>\n</html>",
        false, false, "\n"));

    std::array<int, 3> order { 0, 1, 2 };
    int searches = 0;
    do
    {
        juce::ChildProcess hostsHelper;
        ASSERT_TRUE (hostsHelper.start (juce::StringArray { "/bin/sleep", "600" }));
        // A host thread starts scanners while the manuals open, some just as a browser child starts.
        std::vector<std::unique_ptr<HostsScanner>> scanners;
        std::atomic<bool> opening { true };
        std::thread host ([&]
            {
                while (opening.load() && scanners.size() < 150)
                {
                    scanners.push_back (std::make_unique<HostsScanner>());
                    std::this_thread::sleep_for (std::chrono::microseconds (500));
                } });
        std::array<std::unique_ptr<Instance>, 3> instances;
        for (auto& instance : instances)
        {
            instance = std::make_unique<Instance>();
            EXPECT_NE (instance->openManual(), nullptr);
        }
        opening = false;
        host.join();
        for (auto& instance : instances)
            ASSERT_NE (instance->popup().getManualWindow(), nullptr);
        ASSERT_TRUE (pumpUntil ([&]
            {
                for (auto& instance : instances)
                    if (! instance->finished.joinIntoString (" ").contains ("_temp.html"))
                        return false;
                return true; },
            60000));

        for (auto ended : order)
        {
            instances[(size_t) ended]->end();
            instances[(size_t) ended].reset();
            for (auto& instance : instances)
            {
                if (instance == nullptr)
                    continue;
                const auto term = "left " + juce::String (++searches);
                instance->popup().getManualWindow()->getDialog()->search (term);
                ASSERT_TRUE (pumpUntil ([&]
                    { return instance->requested.joinIntoString (" ").contains ("about:report?t=left%20" + juce::String (searches)); }, 30000))
                    << order[0] << order[1] << order[2] << ": " << instance->requested.joinIntoString (" ");
            }
        }
        // A view kept for good stays counted: every later order would wait for it in vain.
        ASSERT_TRUE (pumpUntil ([]
            { return ManualWebView::retiredViewsPending() == 0; }, 120000))
            << order[0] << order[1] << order[2] << ": " << ManualWebView::retiredViewsPending() << " views were never deleted";
        EXPECT_TRUE (hostsHelper.isRunning()) << "the host's other program was ended with the manuals";
        for (const auto& scanner : scanners)
            EXPECT_TRUE (scanner->isRunning()) << "a scanner of the host's was ended with the manuals";
        hostsHelper.kill();
    } while (std::next_permutation (order.begin(), order.end()));
}

/** Appends to a line as a signal handler may: no allocation, no locale. */
struct SignalNote
{
    char text[640] {};
    size_t length = 0;

    void append (const char* part, size_t limit = 1000)
    {
        for (size_t i = 0; part[i] != 0 && i < limit && length < sizeof (text) - 1; ++i)
            text[length++] = part[i];
    }

    void appendNumber (long value)
    {
        char digits[24];
        int count = 0;
        auto magnitude = value < 0 ? -(unsigned long) value : (unsigned long) value;
        do
            digits[count++] = (char) ('0' + magnitude % 10);
        while ((magnitude /= 10) > 0);
        if (value < 0)
            append ("-");
        while (count > 0 && length < sizeof (text) - 1)
            text[length++] = digits[--count];
    }
};

/** Says which process sent the signal that ends the scenario child, then ends it by that
    signal: a rare early end is told by what the child wrote. */
void noteTheSenderThenEnd (int number, siginfo_t* info, void*)
{
    SignalNote note;
    note.append ("\nscenario child: signal ");
    note.appendNumber (number);
    note.append (" from process ");
    note.appendNumber (info != nullptr ? (long) info->si_pid : 0);
    note.append (" (");
    SignalNote path;
    path.append ("/proc/");
    path.appendNumber (info != nullptr ? (long) info->si_pid : 0);
    path.append ("/cmdline");
    char command[256] = {};
    const auto fd = open (path.text, O_RDONLY | O_CLOEXEC);
    const auto got = fd >= 0 ? read (fd, command, sizeof (command) - 1) : -1;
    if (fd >= 0)
        close (fd);
    for (ssize_t i = 0; i + 1 < got; ++i)
        command[i] = command[i] == 0 ? ' ' : command[i];
    note.append (got > 0 ? command : "gone");
    note.append (")\n");
    (void) ! write (STDERR_FILENO, note.text, note.length);
    raise (number); // the handler was reset on entry: this ends the process by the signal
}

/** Signals sent from outside that would end the child silently; those this process already
    handles or ignores are left as they are, and the user signals, which WebKit takes in the
    browser children that inherit these. */
void noteSendersOfEndingSignals()
{
    for (const auto number : { SIGTERM, SIGINT, SIGHUP, SIGQUIT, SIGPIPE })
    {
        struct sigaction current {};
        if (sigaction (number, nullptr, &current) != 0 || (current.sa_flags & SA_SIGINFO) != 0 || current.sa_handler != SIG_DFL)
            continue;
        struct sigaction noting {};
        noting.sa_sigaction = noteTheSenderThenEnd;
        noting.sa_flags = SA_SIGINFO | SA_RESETHAND;
        sigemptyset (&noting.sa_mask);
        sigaction (number, &noting, nullptr);
    }
}
} // namespace

// Not a test of its own: the body a child process runs for the tests below.
TEST (ManualWebViewCloseChild, RunsTheScenarioItsParentNames)
{
    const juce::String scenario (std::getenv (scenarioVariable) != nullptr ? std::getenv (scenarioVariable) : "");
    if (scenario.isEmpty())
        GTEST_SKIP() << "runs only as a child of the ManualWebViewClose tests";
    noteSendersOfEndingSignals();

    if (scenario == "host-thread")
        closeOnAHostThreadWhileTheBrowserWaits();
    else if (scenario == "churn")
        openAndCloseTheManualWindowTwentyTimes();
    else if (scenario == "exit")
        closeRightBeforeTheProgramEnds();
    else if (scenario == "dead-child")
        closeAfterTheBrowserChildDied();
    else if (scenario == "instances")
        endPluginInstancesWithTheirManualsOpen();
    else if (scenario == "allocator")
        webKitsAllocatorLockStaysFree();
    else if (scenario == "instance-orders")
        endThreeInstancesInEveryOrder();
    else if (scenario == "late-window-notices")
        windowNoticesKeepComingAfterTheViewCloses();
    else if (scenario == "ends-by-signal")
        kill (getpid(), SIGTERM); // as another process would
    else if (scenario == "exits-with-status")
        std::_Exit (3);
    else
        FAIL() << "unknown scenario " << scenario;
}

// Guards against a child that a signal ended, with no report written, reading as a clean exit,
// and against not knowing which process sent that signal.
TEST (ManualWebViewClose, AScenarioChildsEndIsToldAsItHappened)
{
    struct Case
    {
        const char* scenario;
        const char* expected;
        bool notesTheSender;
    };
    for (const auto& [scenario, expected, notesTheSender] : { Case { "ends-by-signal", "killed by signal 15 (SIGTERM)", true },
             Case { "exits-with-status", "exited with 3", false } })
    {
        SCOPED_TRACE (scenario);
        const auto result = runScenario (scenario, 60000);
        EXPECT_EQ (result.howItEnded(), juce::String (expected));
        const auto note = "scenario child: signal 15 from process " + juce::String (result.pid) + " ("
                        + juce::File::getSpecialLocation (juce::File::currentExecutableFile).getFullPathName() + " ";
        EXPECT_EQ (result.output.contains (note), notesTheSender) << result.output;
        testing::TestPartResultArray failures;
        {
            const testing::ScopedFakeTestPartResultReporter reporter (testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &failures);
            expectScenarioPassed (scenario, result);
        }
        juce::String messages;
        for (int i = 0; i < failures.size(); ++i)
            messages << failures.GetTestPartResult (i).message() << "\n";
        EXPECT_TRUE (messages.contains (expected)) << messages;
        EXPECT_EQ (messages.contains (note), notesTheSender) << messages;
    }
}

TEST (ManualWebViewClose, AHostThreadClosesTheViewWhileTheBrowserWaitsOnTheMessageThread)
{
    expectScenarioPasses ("host-thread");
}

TEST (ManualWebViewClose, OpeningAndClosingTheManualWindowTwentyTimesNeverHangs)
{
    // Each view starts a browser child, seconds apiece on a busy machine.
    expectScenarioPasses ("churn", 270000);
}

TEST (ManualWebViewClose, WindowNoticesReadAfterAViewClosedNeverOutliveItsBrowser)
{
    const auto result = runScenario ("late-window-notices");
    if (result.report.contains ("\"result\": \"SKIPPED\""))
        GTEST_SKIP() << "the browser embeds no window here";
    expectScenarioPassed ("late-window-notices", result);
}

TEST (ManualWebViewClose, TheProgramEndsRightAfterAViewCloses)
{
    expectScenarioPasses ("exit");
}

TEST (ManualWebViewClose, TheProgramEndsSoonAfterClosingAViewWhoseBrowserChildDied)
{
    // Far below the time a live child is waited for, far above a browser child's start.
    expectScenarioPasses ("dead-child", 60000);
}

TEST (ManualWebViewClose, EndingPluginInstancesWithTheirManualsOpenNeverHangs)
{
    expectScenarioPasses ("instances", 270000);
}

TEST (ManualWebViewClose, WebKitsAllocatorLockIsNeverHeldHereOnceABrowserChildIsForked)
{
    const auto result = runScenario ("allocator");
    if (result.report.contains ("\"result\": \"SKIPPED\""))
        GTEST_SKIP() << "this WebKit has no allocator lock of that name";
    expectScenarioPassed ("allocator", result);
}

TEST (ManualWebViewClose, ThreeInstancesEndedInEveryOrderLeaveTheOthersAndTheHostsProgramsAlone)
{
    expectScenarioPasses ("instance-orders", 400000);
}
