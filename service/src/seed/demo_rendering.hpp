#pragma once

#include "app/services.hpp"

namespace corvane::seed {

// A conversation in #engineering that shows what messages can hold: inline
// code, highlighted code blocks (with and without a language), a list, a link
// and a mention; three screenshots, a voice note and a PDF (made here, kept in
// the cdn folder); and two GitHub app cards. Needs the cdn folder and the
// public address (the cards' pictures name it). Each message has a fixed id
// and is added once, also to databases seeded before it existed; it is dated
// before the channel's newest message.
void seedDemoRendering(app::Services& services);

namespace demo_ids {
inline constexpr const char* kRenderingCodeMessage = "0d000000-0000-4000-9203-700000000002";
inline constexpr const char* kRenderingImagesMessage = "0d000000-0000-4000-9203-700000000006";
inline constexpr const char* kRenderingVoiceMessage = "0d000000-0000-4000-9203-700000000007";
inline constexpr const char* kRenderingPdfMessage = "0d000000-0000-4000-9203-700000000008";
inline constexpr const char* kRenderingCardMessage = "0d000000-0000-4000-9203-700000000009";
inline constexpr const char* kRenderingSelectCardMessage = "0d000000-0000-4000-9203-700000000010";
}  // namespace demo_ids

}  // namespace corvane::seed
