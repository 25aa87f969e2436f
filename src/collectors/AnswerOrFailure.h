#pragma once

#include <utility>

namespace Norvik::Collectors {

/// Runs `work`, the body of a collector operation that the host calls, and answers its result;
/// answers `failure` when it throws. No exception may reach the host: thrown across the library's
/// boundary, it ends the host. On the way without exceptions the guard costs nothing.
template <class Result, class Work> Result answerOrFailure(Result failure, Work&& work) noexcept {
    try {
        return std::forward<Work>(work)();
    } catch (...) {
        return failure;
    }
}

} // namespace Norvik::Collectors
