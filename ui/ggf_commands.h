// GGF games in the File and Edit commands beside the text transcripts:
// Export and Import choose the format by the file's extension (".ggf" GGF,
// anything else a transcript), Paste and Next read GGF when the clipboard
// text holds a GGF game and a transcript otherwise.
//
// A GGF game brings its start board (a set-up board too), its moves and, on
// Import, its player names. Unlike a transcript, a GGF text is checked in
// full before anything is taken: a text that can't be read, or a game with
// an illegal move, shows one message and leaves the current game as it was.
// Paste and Next number the games of a GGF text as they number transcripts:
// Paste takes game 1, Next the following one.
#pragma once

#include <optional>
#include <string>

#include "engine/game/current_game.h"
#include "ui/record_ui.h"
#include "ui/transcript_commands.h"

namespace vantel {

// Whether the path ends in ".ggf" (any letter case).
bool isGgfPath(const std::string& path);

// Writes the game (start board, recorded moves with the passes written out,
// names from `blackName`/`whiteName`, the result when the game is over) to
// `path`. A recorded move that is not legal ends the written game there and
// shows a message saying so; a file that can't be written shows
// "Could not write <path>: ...".
CommandOutcome exportGgf(const CurrentGame& game, const std::string& path, const RecordUi& ui);

// Reads the first game of the file. On success: resetGame, then the game's
// start board, moves (move number 0) and names, "GGF Game Read Successful.",
// the replay and a redraw. On failure one message and nothing changed.
CommandOutcome importGgf(CurrentGame& game, const std::string& path, const RecordUi& ui);

// Takes game `number` (1 = the first) of a GGF text: only the start board,
// the moves and the move number change (clock, names and comments stay).
// Shows "GGF Game Read Successful. #N", or a message naming what was wrong,
// or "No GGF Game Found. N" when the text holds fewer games.
CommandOutcome pasteGgfText(CurrentGame& game, const std::string& text, int number,
                            const RecordUi& ui);

// The File and Edit commands with both formats.
CommandOutcome exportGameFile(const CurrentGame& game, const std::string& path, const RecordUi& ui);
CommandOutcome importGameFile(CurrentGame& game, const std::string& path, const RecordUi& ui);
CommandOutcome pasteGameText(CurrentGame& game, ClipboardTranscriptState& state,
                             const std::optional<std::string>& clipboardText, const RecordUi& ui);
CommandOutcome nextGameText(CurrentGame& game, ClipboardTranscriptState& state,
                            const std::optional<std::string>& clipboardText, const RecordUi& ui);

}  // namespace vantel
