#pragma once

#include "CaseRun.h"
#include "CollectorTree.h"
#include "support/PluginSession.h"

#include <string>
#include <vector>

namespace Tshost {

/// A plug-in set up for cases, the one way run and batch set it up: the session (with `setup`'s
/// sink and capture), the collector tree of its root, ModelNetFile=`model` and then `arguments`
/// given to it, and the tree loaded, keeping what each leaf writes while it reads its mapping
/// file. It goes in reverse: the tree before the session.
class LoadedTree {
public:
    /// Sets `taken` of each of `arguments`; throws what the session and the tree's load throw.
    LoadedTree(const std::string& pluginPath, Support::PluginSession::Setup setup,
               const std::u16string& model, std::vector<CaseArgument>& arguments);

    CollectorTree& tree() { return tree_; }
    /// The questions of the loaded tree, in its order.
    const std::vector<Question>& questions() const { return *questions_; }
    /// What the leaves wrote while reading their mapping files, each line named by the file of
    /// the model used (the last ModelNetFile among the arguments, else the model).
    std::vector<FileLine> fileLines() const { return fileLinesOf(modelUsed_, *questions_); }
    /// Ends the session (Support::PluginSession::end).
    std::string end() { return session_.end(); }

private:
    Support::PluginSession session_;
    CollectorTree tree_;
    std::u16string modelUsed_;
    const std::vector<Question>* questions_ = nullptr; ///< the tree's own
};

} // namespace Tshost
