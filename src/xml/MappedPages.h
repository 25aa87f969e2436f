#pragma once

#include <cstddef>

namespace Norvik::Xml {

/// `size` bytes of pages of their own, readable and writable and committed at once; null when
/// the system has none to give. Freed with unmapPages.
void* mapPages(std::size_t size);

/// Frees pages that mapPages answered for the same `size`.
void unmapPages(void* pages, std::size_t size) noexcept;

} // namespace Norvik::Xml
