#include "LoadedTree.h"

#include "CommandSupport.h"

#include <utility>

Tshost::LoadedTree::LoadedTree(const std::string& pluginPath, Support::PluginSession::Setup setup,
                               const std::u16string& model, std::vector<CaseArgument>& arguments)
    : session_(pluginPath, std::move(setup)), tree_(session_.root()),
      modelUsed_(modelUsed(model, arguments)) {
    tree_.captureLoadOutput();
    tree_.setParameter(kModelNetFile, model);
    for (CaseArgument& argument : arguments)
        argument.taken = tree_.setParameter(argument.name16, argument.value16);
    questions_ = &tree_.load();
}
