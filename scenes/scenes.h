#pragma once
// The scenes of the show, in the order DemoMain runs them.
#include <cstdint>
#include <string>

void Intro();
void PresentSequence();
// Never returns: its fourth entry ends the program through EndCredits.
[[noreturn]] void MainMenu();
// Plays the carol's effects and words until ESC or the end of its last
// worded pattern. EffectMode comes back advanced.
void SongScene(std::int16_t& effect_mode, std::int16_t last_lyric_order);
[[noreturn]] void EndCredits();
void CreditPictures();

std::string IntToText(std::int16_t n);
