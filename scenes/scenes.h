// SPDX-License-Identifier: MIT
#pragma once
// The scenes of the show, in the order DemoMain runs them.
#include <cstdint>
#include <string>

void Intro();
// Two of the intro's steps: the precalculated tables the effects read, drawn
// from Rnd() in their fixed order, and the three glow sprites, drawn and
// blurred on the screen (which the palette keeps black), leaving the screen
// and both pages cleared.
void FillIntroTables();
void MakeGlowSprites();
void PresentSequence();
// Never returns: its fourth entry ends the program through EndCredits.
[[noreturn]] void MainMenu();
// Plays the carol's effects and words until ESC or the end of its last
// worded pattern. EffectMode comes back advanced.
void SongScene(std::int16_t& effect_mode, std::int16_t last_lyric_order);
[[noreturn]] void EndCredits();
void CreditPictures();

std::string IntToText(std::int16_t n);
