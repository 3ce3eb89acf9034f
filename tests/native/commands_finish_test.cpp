/*
 * Tests the command phases of an installation and the end step on the SystemTest fixture, which
 * records started programs, shell calls, restarts and progress on a simulated machine.
 * CommandsTest writes the command programs and runs one phase at a time through RunCommandPhase,
 * reading the started files back from the recorded executions. EndStepTest stores a launch target,
 * a readme, a web address and four offers switched off, then runs RunEndStep with the test's
 * choices and returns the code it ends with.
 */
#include <gtest/gtest.h>

#include "engine/commands.h"
#include "engine/finish_actions.h"
#include "base/exit_codes.h"
#include "system_fixture.h"

namespace orv::test {
namespace {

class CommandsTest : public SystemTest {
 protected:
  CommandsTest() {
    for (const char* program : {"C:\\Tools\\before.exe", "C:\\Tools\\after.exe", "C:\\Tools\\never.exe", "C:\\Tools\\wait.exe"})
      WriteText(program, "MZ");
  }
  int Phase(int timing) {
    TStepContext context = Context();
    return RunCommandPhase(context, timing);
  }
  std::vector<std::string> Started() {
    std::vector<std::string> files;
    for (const auto& execution : machine.changes.executions) files.push_back(execution.request.file);
    return files;
  }
};

TEST(CommandFolder, FolderPartEndsAtTheLastSeparator) {
  struct Case { const char* path; const char* folder; };
  const Case cases[] = {{"C:\\Tools\\a.exe", "C:\\Tools\\"}, {"C:/Tools/a.exe", "C:/Tools/"}, {"C:a.exe", "C:"},
                        {"a.exe", ""}, {"http://example.com", "http://"}, {"", ""}};
  // The folder part keeps everything up to and including the last separator; "C:a.exe" shows that
  // a drive colon counts as one, and a path with none gives an empty folder.
  for (const auto& c : cases) EXPECT_EQ(FolderPart(c.path), c.folder) << c.path;
}

TEST_F(CommandsTest, EachPhaseShowsItsStatusEvenWithoutCommands) {
  SetList(kSectionCommands, 40, {});
  Setting(25, "0");
  EXPECT_EQ(Phase(0), 0);
  EXPECT_EQ(Phase(1), 0);
  // With an empty list each phase still shows status message 57 and returns 0.
  EXPECT_EQ(progress.events, (std::vector<std::string>{"status: msg57 ", "status: msg57 "}));
}

TEST_F(CommandsTest, OnlyInstallationCommandsOfTheTimingRunAndUninstallCommandsNever) {
  // After a name, the rows give the program, its parameters, the show value, the phase it runs in
  // and whether to wait, as the checks below read them back.
  SetList(kSectionCommands, 40,
          {{"x", "C:\\Tools\\before.exe", "/a", "1", "0", "0"},
           {"x", "C:\\Tools\\after.exe", "/b", "0", "1", "0"},
           {"x", "C:\\Tools\\never.exe", "", "1", "2", "0"},
           {"x", "C:\\Tools\\before.exe", "/uninstall", "1", "0", "0"}});
  // Setting 40 is 3 while four rows are listed; the fourth, which differs from the first only in
  // its parameters, never starts.
  Setting(40, "3");
  Setting(25, "1");
  EXPECT_EQ(Phase(0), 0);
  EXPECT_EQ(Started(), std::vector<std::string>{"C:\\Tools\\before.exe"});
  EXPECT_EQ(Phase(1), 0);
  EXPECT_EQ(Started(), (std::vector<std::string>{"C:\\Tools\\before.exe", "C:\\Tools\\after.exe"}));
  EXPECT_EQ(progress.steps, 2);

  const auto& first = machine.changes.executions[0].request;
  EXPECT_EQ(first.parameters, "/a");
  EXPECT_EQ(first.folder, "C:\\Tools\\");
  EXPECT_EQ(first.show, 1);
  EXPECT_FALSE(first.wait);
  EXPECT_EQ(machine.changes.executions[1].request.show, 0);
}

TEST_F(CommandsTest, AWaitedCommandIsWaitedForInFiftyMillisecondStepsWithMessagesBetween) {
  SetList(kSectionCommands, 40, {{"", "C:\\Tools\\wait.exe", "", "1", "0", "1"}});
  // The simulated start reports four time-outs for the waited command.
  machine.changes.onExecute = [&](const os::TExecuteRequest& request) {
    EXPECT_TRUE(request.wait);
    return 4;
  };
  // The steps made so far, at each processing of messages.
  std::vector<int> stepsAtPump;
  machine.process.onPump = [&] { stepsAtPump.push_back(progress.steps); };
  EXPECT_EQ(Phase(0), 0);
  // One after the status line, then one after each of the four time-outs,
  // all before the bar moves.
  EXPECT_EQ(stepsAtPump, (std::vector<int>{0, 0, 0, 0, 0}));
  EXPECT_EQ(progress.steps, 1);
}

TEST_F(CommandsTest, ACommandThatCannotStartIsCountedAndTheRestRun) {
  SetList(kSectionCommands, 40,
          {{"", "C:\\Tools\\missing.exe", "", "1", "1", "1"}, {"", "@$&%04\\..\\..\\Tools\\after.exe", "", "1", "1", "0"}});
  // The missing program still counts as an execution and a step; the phase returns 1 for the one
  // command that failed to start.
  EXPECT_EQ(Phase(1), 1);
  EXPECT_EQ(progress.steps, 2);
  EXPECT_EQ(machine.changes.executions.size(), 2u);
}

class EndStepTest : public SystemTest {
 protected:
  EndStepTest() {
    Setting(43, "@$&%04\\app.exe");
    Setting(47, "@$&%04\\readme.txt");
    Setting(37, "https://example.com/product");
    // Every offer starts off, so each test turns on only those it uses; the tests show 39
    // governing the launch and 52 the restart.
    for (int offer : {36, 39, 52, 79}) Setting(offer, "0");
    WriteText("C:\\Program Files\\Product\\app.exe", "MZ");
  }
  int End(int code = 0) {
    // EndCode returns the code with which the end step ends the process.
    return EndCode([&] { RunEndStep(state, choices, code); });
  }
};

TEST_F(EndStepTest, EveryChosenActionRunsInOrderBeforeTheRestartAndTheEnd) {
  for (int offer : {36, 39, 52, 79}) Setting(offer, "1");
  choices.launch = choices.readme = choices.webSite = choices.restartNow = true;
  EXPECT_EQ(End(4), 4);
  EXPECT_EQ(choices.hides, 1);
  EXPECT_FALSE(machine.process.applicationWindowShown);
  EXPECT_EQ(machine.process.launched, std::vector<std::string>{"\"C:\\Program Files\\Product\\app.exe\""});
  EXPECT_EQ(machine.changes.events,
            (std::vector<std::string>{"SetCurrentDirectory C:\\Program Files\\Product\\",
                                      "SetCurrentDirectory C:\\Program Files\\Product\\",
                                      "ShellExecute C:\\Program Files\\Product\\readme.txt",
                                      "ShellExecute https://example.com/product", "EnableShutdownPrivilege",
                                      "ExitWindowsEx"}));
  EXPECT_EQ(machine.changes.restarts, 1);
}

TEST_F(EndStepTest, EachActionNeedsBothItsSettingAndItsControl) {
  choices.launch = choices.readme = choices.webSite = choices.restartNow = true;
  EXPECT_EQ(End(), 0);
  EXPECT_TRUE(machine.process.launched.empty());
  EXPECT_TRUE(machine.changes.events.empty());

  for (int offer : {36, 39, 52, 79}) Setting(offer, "1");
  choices.launch = choices.readme = choices.webSite = choices.restartNow = false;
  EXPECT_EQ(End(), kExitRestartDue) << "restart later: the restart is still due";
  EXPECT_TRUE(machine.process.launched.empty());
  EXPECT_TRUE(machine.changes.events.empty());
}

TEST_F(EndStepTest, ADocumentThatWinExecCannotStartIsOpenedWithItsProgram) {
  Setting(39, "1");
  Setting(43, "@$&%04\\notes.txt");
  choices.launch = true;
  // A WinExec result of 2 is taken as failure, so the launch target is opened as a document
  // instead.
  machine.process.winExecResult = [](const std::string&) { return 2u; };
  EXPECT_EQ(End(), 0);
  EXPECT_EQ(machine.process.launched, std::vector<std::string>{"\"C:\\Program Files\\Product\\notes.txt\""});
  EXPECT_EQ(machine.changes.openedDocuments, std::vector<std::string>{"C:\\Program Files\\Product\\notes.txt"});
}

// The program's path is quoted whenever it holds blanks, so that a planted
// C:\Program.exe is never what starts; its arguments stay apart.
TEST_F(EndStepTest, LaunchQuotesTheProgramsPathAndKeepsItsArgumentsApart) {
  // An unquoted "C:\Program Files\..." command line split at its first blank would start this
  // planted file.
  WriteText("C:\\Program.exe", "MZ planted");
  WriteText("C:\\Tools\\tool.exe", "MZ");
  // A target whose file exists is split into a quoted path and arguments; when the file is missing
  // the whole text is quoted as one path; a path without blanks stays bare unless arguments
  // follow.
  const struct {
    const char* target;
    const char* commandLine;
  } cases[] = {
      {"@$&%04\\app.exe", "\"C:\\Program Files\\Product\\app.exe\""},
      {"@$&%04\\app.exe /first-run --x", "\"C:\\Program Files\\Product\\app.exe\" /first-run --x"},
      {"@$&%04\\missing.exe /first-run", "\"C:\\Program Files\\Product\\missing.exe /first-run\""},
      {"\"@$&%04\\app.exe\" /x", "\"C:\\Program Files\\Product\\app.exe\" /x"},
      {"C:\\Tools\\tool.exe", "C:\\Tools\\tool.exe"},
      {"C:\\Tools\\tool.exe /quiet", "\"C:\\Tools\\tool.exe\" /quiet"},
  };
  Setting(39, "1");
  choices.launch = true;
  for (const auto& c : cases) {
    Setting(43, c.target);
    machine.process.launched.clear();
    EXPECT_EQ(End(), 0);
    EXPECT_EQ(machine.process.launched, std::vector<std::string>{c.commandLine}) << c.target;
  }
}

TEST_F(EndStepTest, RestartAsksThePrivilegeOnlyFromWindowsMeOnAndARefusalStillEnds) {
  Setting(52, "1");
  choices.restartNow = true;
  // On 98 the restart asks no privilege, so only ExitWindowsEx is recorded.
  machine.system.version = sim::kVersion98;
  EXPECT_EQ(End(), 0);
  EXPECT_EQ(machine.changes.events, std::vector<std::string>{"ExitWindowsEx"});

  state.startup.versionClass = -1;
  machine.system.version = sim::kVersionMe;
  machine.changes.events.clear();
  // With the privilege and the restart both refused, the step still tries the restart and ends
  // with code 0.
  machine.changes.privilegeGranted = false;
  machine.changes.restartAllowed = false;
  EXPECT_EQ(End(), 0);
  EXPECT_EQ(machine.changes.events, (std::vector<std::string>{"EnableShutdownPrivilege", "ExitWindowsEx"}));
  EXPECT_EQ(machine.changes.restarts, 1) << "only the first restart went through";
}

TEST_F(EndStepTest, WithoutAFinishPageTheInitialStatesDecideAndNoRestartHappens) {
  for (int offer : {36, 39, 52, 79}) Setting(offer, "1");
  Setting(44, "1");  // launch box starts checked
  Setting(46, "0");  // readme box starts clear
  Setting(38, "1");  // web-site box starts checked
  // TInitialChoices takes the boxes' starting states from settings 44, 46 and 38 in place of a
  // finish page.
  const TInitialChoices initial(state.record.settings);
  EXPECT_EQ(EndCode([&] { RunEndStep(state, initial, 0); }), kExitRestartDue);
  EXPECT_EQ(machine.process.launched.size(), 1u);
  // Launch and web site run because their boxes start checked, the readme does not, and the web
  // address is opened as a document here.
  EXPECT_EQ(machine.changes.openedDocuments, std::vector<std::string>{"https://example.com/product"});
  // The restart is offered but not done without a finish page, so the end code reports it as still
  // due.
  EXPECT_EQ(machine.changes.restarts, 0);
}

}  // namespace
}  // namespace orv::test
