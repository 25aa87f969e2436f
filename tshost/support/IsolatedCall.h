#pragma once

#include "support/ChildProcess.h"

#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace Tshost::Support {

/// What a call made in a process of its own left behind.
struct IsolatedResult {
    bool completed = false; ///< the call returned and its text came back
    std::string text;       ///< what the call answered
    std::string failure;    ///< how the process ended when it did not complete
    /// False when no process could be started for the call, so that it was not made: the
    /// machine's fault (too little memory, too many processes) or the program's, never the
    /// called code's; `failure` says why.
    bool started = true;
};

/// Makes a call in a child process, so that a fault in a plug-in it calls (a crash, an abort, a
/// call that never returns) ends only the child. The child is this program started again with
/// `arguments`, which must make it run the call through answerIsolated: no process is forked,
/// so that both platforms do the same. A child still running after `limit` is ended. Answers
/// the text the call answered, or how the child ended: "the process crashed (...)", with " in
/// CALL" when a call was entered (enterCall), "CALL did not return within 10 s", "the process
/// took longer than 10 s and was ended", or why no process could be started for it; each with
/// ", at STAGE" when a stage was entered (enterStage). With LimitFrom::LastOutput the limit
/// starts anew with each call and stage entered: it is how long one of them may take.
IsolatedResult runIsolated(const std::vector<std::string>& arguments,
                           std::chrono::milliseconds limit, LimitFrom from = LimitFrom::Start);

/// In the child that runIsolated started: makes `call` with standard output pointed at
/// standard error, so that what a plug-in prints stays apart from the answer, and hands the
/// answer (or the exception that left the call) back to the parent. Answers the status for the
/// program to exit with.
int answerIsolated(const std::function<std::string()>& call);

/// Names the plug-in call about to be made, in a call that answerIsolated runs (elsewhere it
/// does nothing): a child that is ended is reported with the last call it entered.
void enterCall(const char* name);

/// Names the stage of the call under way (the row of a cases file that is being asked), in a
/// call that answerIsolated runs (elsewhere it does nothing): a child that is ended is reported
/// with the stage it was in.
void enterStage(const std::string& name);

} // namespace Tshost::Support
