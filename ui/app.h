// The program's one user-interface object: the current game, the settings,
// the game-state slots, the engine context and the platform it shows them
// on. It receives the window's events (WindowHandler) and carries the game
// flow: new game, replay, the person's moves, the 40 ms tick that starts the
// computer, the thinking thread, mode changes, the stop commands, navigation
// through the recorded moves, and the display operations the flow calls
// (board drawing, the side panel and its clock, cursor, names, marks).
//
// Threads. The window thread runs every member function except the thinking
// thread's body. The thinking thread works on a copy of the board and of the
// settings taken when it starts; it never touches `board`, `moves` or the
// platform. It hands its move, its redraw requests and its end back through
// atomics, and the window thread takes them over at the start of each event
// it handles (collectThreadResults). `thinking` therefore drops to 0 only
// once the window thread has applied the thread's move, so whatever the
// window thread reads while `thinking` is 0 is the complete game.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "engine/analysis/game_review.h"
#include "engine/engine_context.h"
#include "engine/game/current_game.h"
#include "engine/search/search_state.h"
#include "platform/board_scale.h"
#include "platform/platform.h"
#include "records/preferences.h"
#include "records/settings_file.h"
#include "ui/game_state_slots.h"
#include "ui/move_values.h"
#include "ui/record_ui.h"
#include "ui/replaced_game.h"
#include "ui/score_graph.h"
#include "ui/transcript_commands.h"

namespace vantel {

class OpeningIndex;
struct ExplorerState;

inline constexpr const char* kMainTitle = "Vantel 3.5 Othello";
// The preferences key of the board size chosen from the menu (percent).
inline constexpr const char* kBoardScaleKey = "board_scale";
// The preferences key of the folder last used for game files.
inline constexpr const char* kGameFolderKey = "game_folder";
// The answer to table statistics asked for while the computer thinks.
inline constexpr const char* kTableBusyText =
    "The table is in use while the computer thinks; ask again when it has stopped.";

// The info box's word when a side has no move and the other plays again.
inline constexpr const char* kBlackPassesText = "Black passes";
inline constexpr const char* kWhitePassesText = "White passes";
// The answer to a click or a move key on the board while the computer
// thinks about its move: the input is dropped, not kept for later.
inline constexpr const char* kComputerThinkingText =
    "The computer is thinking; your move was not played.";

// What the thinking thread is given when it starts.
struct ThinkJob {
  ThinkKind kind = ThinkKind::PlayMove;
  GameBoard board{};
  MoveList moves{};
  GameBoard startBoard{};
  GameBoard newGameBoard{};
  Settings settings{};
  uint64_t generation = 0;  // the game's generation when the job started
  int searchThreads = 1;    // Brain > Search Threads when the job started
  int evalModel = 0;        // the evaluation model in force when the job started
  bool selective = true;    // Brain > Selective Search when the job started
  ReviewOptions review{};   // a review's exact-from setting and depth
  // Move values: the passes to make, and the values already shown for the
  // position (a stopped job resumes from them).
  MoveValuesPlan valuesPlan{};
  MoveValuesShown values{};
};

// Entry points of subsystems outside the game flow, wired by the program.
// An empty hook is skipped.
struct AppHooks {
  // Tick step while the file-system game runs.
  std::function<void()> fileGameStep;
  // After a computer move in the file-system game: the move's two characters.
  std::function<void(const std::string& move)> fileGameWriteMove;
  // Commands and keys the game flow does not handle itself; return true
  // when handled.
  std::function<bool(int id)> command;
  std::function<bool(int key)> key;
  // Tick step of a development tool that works in slices (tournament,
  // solving, learning); returns true while one runs, and the tick then does
  // nothing else.
  std::function<bool()> toolStep;
  // Before every search the window starts (a move, a hint, an analysis, a
  // solve, move values, a review, Computer Plays On): the host it searches
  // with, on the thread that searches. Tests read the choices it carries.
  std::function<void(const SearchHost& host)> searchStarts;
};

class App : public WindowHandler {
 public:
  explicit App(Platform& platform);
  ~App() override;
  App(const App&) = delete;
  App& operator=(const App&) = delete;

  Platform& platform() { return platform_; }
  EngineContext& engine() { return *engine_; }

  CurrentGame game;
  Settings settings;
  GameStateSlots slots;
  AppHooks hooks;
  // The clipboard transcript number shared by Paste, Next and the o-x reader.
  ClipboardTranscriptState transcriptState;
  // The counter of command 30 (opening records).
  int openingRecordCounter = 0;
  // Where "Set as Default Name" and the pause dialog keep the settings.
  std::string settingsPath = kSettingsFileName;
  // The program's own preferences (board size, search threads, evaluation
  // model, score graph), kept beside the settings file; read at start-up, written when
  // one of them changes and at the end of the program. A file that is there
  // but could not be read is left alone all session: openWindow says so once.
  Preferences preferences;
  std::string preferencesPath = kPreferencesFileName;
  // Writes the preferences to preferencesPath (nothing when it is empty or
  // the file could not be read at start-up). False with a reason in `error`
  // when the write fails.
  bool writePreferences(std::string& error);
  // After a choice from the menu: writes them and shows a failure in the
  // information box.
  void savePreferences();
  // The board size in percent of the classic layout (100 = 680 x 580), one
  // of kBoardScales (platform/board_scale.h). Set before openWindow; setBoardScale
  // changes it afterwards.
  int scalePercent = 100;
  // The evaluation of every move of the game, drawn under the board.
  ScoreGraph scoreGraph;

  // Creates the main window, the side panel and the 40 ms timer, sets the
  // menu marks from the settings and starts a new game; then opens the saved
  // game `startGamePath` when one is named (without a dialog or a title
  // change), before the timer starts and the window shows.
  bool openWindow(const std::string& startGamePath = {});

  // --- Board size ----------------------------------------------------------
  // The size to start with: the command line's, else the one last chosen
  // from the menu (kBoardScaleKey of the preferences), else the offered size
  // nearest to the display's scale.
  int startScale(std::optional<int> commandLine) const;
  // Shows the window at another size at once: pictures, window size, side
  // panel and the menu's check mark follow, and the window is painted again.
  // A size that does not fit the screen's work area is refused.
  void setBoardScale(int percent);
  // Whether Options > Board Size offers the size: the window at that size
  // fits the screen's work area (the smallest size is always offered).
  bool boardScaleOffered(int percent) const;
  // Greys out the sizes that are not offered, for the display and frame the
  // window has now.
  void updateBoardSizeItems();
  // A dialog template at the current size.
  DialogTemplate atScale(DialogTemplate dialog) const;

  // --- Evaluation model ----------------------------------------------------
  // The model the engine is given now (kEvalModelClassic or
  // kEvalModelPhased): Brain > Evaluation's choice, the classic tables while
  // no phased model is loaded.
  int evalModelInForce() const;
  // The start-up's word on the phased model's file, once the engine's tables
  // are built: `error` is empty when it loaded, else the load's reason. The
  // menu marks the model in force; when the phased model is chosen but not
  // loaded, the information box says that the classic tables serve instead.
  void reportPhasedModel(const std::string& error);
  // Brain > Selective Search: whether the next search cuts moves by
  // probability (the phased model only).
  bool selectiveSearchOn() const;

  // --- Game flow ---------------------------------------------------------
  void resetGame();
  void replayToCurrentMove();
  void playHumanMove(int column, int row);
  // True while the computer thinks about a move of its own (not a
  // suggestion or an analysis, which a move of the person stops).
  bool computerIsMoving() const;
  // A click or move key on the board that must be dropped: the computer was
  // thinking about its move when the input came, or its reply is not on the
  // screen yet. Says so in the info box.
  bool refuseBoardInput();
  void onTimerTick();
  void startThinking(ThinkKind kind);
  void setPlayMode(PlayMode mode);
  void computerOff();       // item 42
  void selfPlay();          // item 43
  void computerAnalyzes();  // item 44
  void takeOverSideToMove();
  void suggestMove();
  void solveAndPlay(ThinkKind kind);
  void stopKey();              // key S
  void goButton();             // panel "Go"
  void analyzeButton();        // panel "An"
  void newGameCommand();       // item 21
  void stopThinkingCommand();  // command 255
  void stopPlayingCommand();   // command 256
  void goToStart();
  void stepBack();
  void stepForward();
  void goToEnd();
  void replayLastMove();
  // The move-applied notification: after every applied move of the game or
  // of a replay.
  void moveApplied();

  // --- Game-state slots --------------------------------------------------
  void storeGameState(int slot);
  void pasteGameState(int slot);
  void undoPasteGameState();

  // --- Replaced game and last session -------------------------------------
  // Edit "Restore Replaced Game": brings back the game that the latest
  // replacement took away, and keeps the game it replaces in its place, so
  // that the command again swaps back.
  void restoreReplacedGame();
  bool hasReplacedGame() const { return replaced_.has_value(); }
  // File "Restore Last Session": the game the session file held when the
  // window opened.
  void restoreLastSession();
  // Where the session is kept: the program sets kSessionFileName (in the
  // working directory); empty keeps none. Read when the window opens.
  std::string sessionPath;
  // Writes the session now (when the game holds anything); false with a
  // reason when the file could not be written.
  bool writeSession(std::string* error = nullptr);
  // Why the session could not be written at Exit; empty when it was.
  const std::string& sessionExitError() const { return sessionExitError_; }

  // --- Display operations ------------------------------------------------
  void redrawBoard(const GameBoard& board);
  void animationStep();
  void refreshPanel();
  void showInfoText(std::string_view text);
  void redrawAnalyzeButton();
  void setWaitCursor();
  void chooseCursor();
  void updatePlayerNames();
  void checkMenuItem(int id, bool on);
  void setWindowTitle(std::string_view title);

  // --- Side panel and clock ----------------------------------------------
  void panelCommand(int id);
  void clockTick();
  void drawAnalyzeButton(Canvas& canvas, const PixelRect& rect);
  // "Vantel (16 ply)", "Greedy (Timed)", ...
  std::string computerName() const;

  // --- Mouse, keys, set-up ------------------------------------------------
  // The square under a client pixel, or -1.
  int squareAt(int x, int y) const;
  void toggleSetup();
  void paintSetupSquare(int x, int y, bool erase);
  void endSetupFromPanel(int side);

  // --- Keyboard play ---------------------------------------------------------
  // Arrow keys move the cursor square, Return and Space play there, Home,
  // End, Page Up and Page Down step through the game like the panel's
  // buttons. Returns false for other keys.
  bool boardKey(int key);
  // The display cell (column, row 0..7) of the keyboard's cursor square.
  int cursorColumn() const { return cursorColumn_; }
  int cursorRow() const { return cursorRow_; }
  // The square under the cursor in the current orientation.
  int cursorSquare() const;
  bool boardHasFocus() const { return boardFocused_; }
  // The cursor's frame (drawn while the board has the keyboard focus).
  void drawKeyboardCursor(Canvas& canvas);

  // --- Score graph -----------------------------------------------------------
  bool scoreGraphShown() const;
  // The graph's rectangle in the main window (under the board).
  PixelRect scoreGraphArea() const;
  ScoreGraphGeometry scoreGraphGeometry() const;
  // Options "Show Score Graph": on/off, kept in the preferences.
  void toggleScoreGraph();
  // Brings the graph up to date with the game and evaluates a few moves
  // that have no value yet; redraws it when anything changed.
  void scoreGraphStep();
  void drawScoreGraph(Canvas& canvas);
  // A left click at (x, y): true when it was on the graph (which then went
  // to the move clicked).
  bool scoreGraphClick(int x, int y);
  // The pointer at (x, y): over a move of the graph, its value is shown in
  // the graph's caption.
  void scoreGraphHover(int x, int y);
  int scoreGraphHoverMove() const { return graphHover_; }
  // Goes to move k (0..recorded) like the navigation buttons.
  void goToMove(int k);

  // --- Opening explorer (ui/explorer.cpp) ----------------------------------
  // Game "Explorer": opens the explorer's window, or closes it. Opening asks
  // for the database folder (kept in the preferences) when none is known
  // yet, and has the folder's index loaded or built off the window thread.
  void toggleExplorer();
  bool explorerOpen() const;
  // Each tick: takes over the build's progress and result, and shows the
  // moves and games of the position on the board whenever it changed.
  void explorerStep();
  // Where the explorer keeps its indexes; the user's cache folder unless set
  // (empty: the index is built for the session only).
  std::string explorerCacheFolder;
  // The index in use; nullptr while none is loaded.
  const OpeningIndex* explorerIndex() const;
  bool explorerBuilding() const;

  // Game "Review Game": reviews every move of the game on the thinking
  // thread (S or Stop Thinking cancels); the results go to the move
  // comments, the score graph and a summary in the info box. A new game or
  // a loaded one clears them.
  void reviewGameCommand();
  // The review of the current game, if one was made for it.
  const GameReview* gameReview() const;
  // Preference: the number of empty squares from which the review is exact.
  int reviewExactFrom() const;
  // Preference: the depth of the review's searched moves.
  int reviewDepth() const;
  // The review's value of every recorded move (GGF export).
  std::vector<std::optional<double>> reviewedValues() const;

  // --- Move values ---------------------------------------------------------
  // Options "Show Move Values" (key H): on/off, kept in the preferences.
  bool moveValuesShown() const;
  void toggleMoveValues();
  // Whether the values of the position are to be shown now: the option is
  // on, the side to move has a move, and it is a person's turn or the
  // window analyses.
  bool moveValuesWanted() const;
  // The values the board shows (for the position in `board`).
  const MoveValuesShown& moveValues() const { return shownValues_; }

  // --- Commands ------------------------------------------------------------
  // Every menu command; returns false for identifiers nobody handles.
  bool dispatchCommand(int id);
  // Game records: load, save, transcripts, clipboard, o-x position, opening
  // records.
  bool recordCommand(int id);
  // Edit "Paste Move List": the clipboard's plain list of moves becomes the
  // game, shown at its last move; any other text is refused with the reason
  // and the game stays as it was.
  void pasteMoveList();
  // File "Open Game Database...": a game of a WTHOR or GGF file, chosen from
  // a filtered list, becomes the current game.
  void openGameDatabase();
  // The open and save dialogs of game files (games, transcripts,
  // databases): they start in gameFolder(), and the folder of the file
  // chosen is remembered for the next one.
  std::optional<std::string> openGameFileDialog(FileDialogRequest request);
  std::optional<std::string> saveGameFileDialog(FileDialogRequest request);
  // The folder last used for game files while it exists, else the person's
  // documents folder (rather than the program's hidden working folder, where
  // a dialog would otherwise start); empty when neither is known.
  std::string gameFolder() const;
  // Keeps the folder of a game file in the preferences.
  void rememberGameFolder(const std::string& path);
  // Names, pause and About dialogs, name swaps.
  bool dialogCommand(int id);
  // Develop menu and hidden engine commands.
  bool developCommand(int id);
  // Book edits (1..6), game log (9), evaluation (E), table report (T).
  bool engineKey(int key);
  // The callbacks through which the record commands show their results.
  RecordUi recordUi();
  // The window's title as last set.
  const std::string& windowTitle() const { return title_; }
  // Save and Export take the names from the panel's name fields.
  void namesFromPanel();
  void logGameKey();
  void evaluateBoardReport();
  void computerPlaysOn();

  // --- Threads -------------------------------------------------------------
  // Takes over what the thinking thread handed back: its move, its redraw
  // requests and its end. Runs at the start of every event.
  void collectThreadResults();
  // Polls every 1 ms until no thinking thread runs.
  void waitForThinking();
  // Stops a running search or analysis and waits for its thread to end.
  // Everything that replaces the start board or the move list calls it
  // first, so the thread never sees them change.
  void stopThinkingAndWait();
  // Incremented whenever `board` and `moves` are replaced by something other
  // than a move (new game, replay, paste, set-up); a computer move computed
  // for an older generation is not applied.
  uint64_t gameGeneration() const { return generation_; }
  // Call after replacing the game from outside the game flow.
  void gameReplaced() {
    ++generation_;
    review_.reset();
  }

  // --- WindowHandler --------------------------------------------------------
  void onPaint(Canvas& canvas) override;
  void onTimer(int timerId) override;
  void onMouse(MouseAction action, int x, int y) override;
  void onSetCursor() override;
  void onKeyDown(int key) override;
  void onCommand(int id) override;
  void onPanelCommand(int controlId) override;
  void onPanelOwnerDraw(int controlId, Canvas& canvas, const PixelRect& rect) override;
  void onFocusChange(bool focused) override;
  void onWindowPlaced() override;
  void onDestroy() override;
  void onExplorer(ExplorerAction action, size_t row) override;

 private:
  // Around every command, key, click and panel button: a game the event
  // replaces is kept for Restore Replaced Game, and the info box says once
  // what was removed. Only the outermost watch of nested events counts.
  class ReplacementWatch {
   public:
    explicit ReplacementWatch(App& app) : app_(app) { app_.beginReplacementWatch(); }
    ~ReplacementWatch() { app_.endReplacementWatch(); }
    ReplacementWatch(const ReplacementWatch&) = delete;
    ReplacementWatch& operator=(const ReplacementWatch&) = delete;

   private:
    App& app_;
  };
  void beginReplacementWatch();
  void endReplacementWatch();
  // Shown by the next panel refresh, after the texts the refresh itself
  // shows (the start text, the opening, the result), so that it is seen.
  void addNotice(const std::string& line);
  void readLastSession();
  // Each tick: writes the session when the game changed since the last write.
  void sessionStep();

  void thinkingThread(ThinkJob job);
  void runReview(const ThinkJob& job);
  // Move values: the thinking thread's passes, the window thread's take-over
  // and its tick step (true when the values take the analysis's place), the
  // stop of a values job before a command that needs the engine, and their
  // drawing on the board's cells.
  void runMoveValues(const ThinkJob& job);
  void takeHandedMoveValues();
  bool moveValuesStep();
  void yieldMoveValues();
  void stopMoveValuesByUser();
  void showMoveValuesDepth();
  void drawMoveValues(Canvas& canvas, const GameBoard& board);
  void takeHandedReview();
  void showReviewProgress();
  int runDriver(const ThinkJob& job);
  // The driver's book step, answered from the job's copy of the game.
  BookStepResult bookStepFor(int colour, const GameBoard& root, int depthLimit,
                             const Settings& jobSettings);
  void applyHandedOverMove(int square, uint64_t generation);
  void finishThread();
  void endAnalysisToComputerOff();
  void setModeMarks(PlayMode mode);
  void cutAfterCurrentMove();
  int32_t now32() const { return static_cast<int32_t>(platform_.nowMs()); }
  void drawCells(Canvas& canvas, const GameBoard& board, bool animating);
  void showOpeningName(int n);
  // The info box's pass notices: removes one left from an earlier move,
  // and names the side that passed after the move shown.
  void clearPassNotice();
  void showPassNotice();
  // Puts back what the info box held before the thinking notice, when the
  // notice is still shown.
  void clearThinkingNotice();
  void applyLevel(int id);
  // Brain > Evaluation: keeps the choice in the preferences; the phased
  // model while none is loaded is refused with the reason.
  void chooseEvalModel(int model);
  void markEvalModel();
  // Brain > Selective Search: turns the switch over and keeps it in the
  // preferences; the next search takes it.
  void toggleSelectiveSearch();

  Platform& platform_;
  std::unique_ptr<EngineContext> engine_;
  // The game as the running job sees it (start boards, moves, job kind).
  std::unique_ptr<CurrentGame> jobGame_;
  // The window thread's own engine context for reports made while the
  // computer may be thinking.
  std::unique_ptr<EngineContext> windowEngine_;
  uint64_t generation_ = 0;

  // Thinking thread hand-over.
  std::thread worker_;
  std::atomic<int32_t> handedMove_{-1};
  std::atomic<uint64_t> handedGeneration_{0};
  std::atomic<int32_t> redrawRequested_{0};
  std::atomic<int32_t> workerDone_{0};
  uint64_t jobGeneration_ = 0;
  // The running job's move was played on the game (window thread only).
  bool handedMoveApplied_ = false;
  // The value of the handed-over move for the score graph (discs from
  // Black's side, times 1000) and its ScoreKind (None: no value).
  std::atomic<int32_t> handedScoreMilli_{0};
  std::atomic<uint8_t> handedScoreKind_{0};
  // A review handed over by the thinking thread (under reviewMutex_), its
  // progress, and the review of the current game (window thread only).
  std::mutex reviewMutex_;
  std::optional<GameReview> handedReview_;
  std::atomic<int32_t> reviewDone_{0};
  std::atomic<int32_t> reviewTotal_{0};
  int reviewProgressShown_ = -1;
  std::optional<GameReview> review_;
  GameBoard reviewStart_{};
  std::vector<int> reviewMoves_;
  // Move values handed over by the thinking thread (under valuesMutex_), the
  // values shown (window thread only), the position of the running values
  // job, a position whose values the person stopped, and the info box's
  // line about them.
  std::mutex valuesMutex_;
  MoveValuesShown handedValues_;
  std::atomic<int32_t> valuesHanded_{0};
  MoveValuesShown shownValues_;
  GameBoard valuesJobBoard_{};
  std::optional<GameBoard> valuesStoppedBoard_;
  std::string valuesInfoLine_;
  std::string fileGameMove_;

  // The notice that the preferences file is left alone has been shown.
  bool preferencesNoticeShown_ = false;
  // Why the phased model's file was not loaded at start-up (empty when it
  // was, or before the start-up said).
  std::string phasedModelError_;

  // Drawing, panel and input state.
  int halfSpeedCounter_ = 0;
  int lastWhite_ = 0;
  int lastBlack_ = 0;
  int lastRecorded_ = 0;
  bool leftHeld_ = false;
  bool rightHeld_ = false;
  int mouseX_ = 0;
  int mouseY_ = 0;
  bool windowOpen_ = false;

  // Board input: the event being handled found the computer thinking about
  // its move; the computer's reply was played but not drawn yet.
  bool eventFoundComputerMoving_ = false;
  bool replyUnseen_ = false;
  // The info box's notices, and what it held before them.
  bool thinkingNoticeShown_ = false;
  std::string thinkingNoticeBase_;
  bool passNoticeShown_ = false;
  std::string passNoticeText_;
  std::string passNoticeBase_;
  // The board sizes last offered, in the order of kBoardScales.
  std::array<bool, kBoardScales.size()> scalesOffered_{};
  bool scalesOfferedKnown_ = false;

  // Keyboard cursor and focus.
  int cursorColumn_ = 2;
  int cursorRow_ = 3;
  bool boardFocused_ = false;
  // The replaced game and what the info box is to say about it.
  std::optional<ReplacedGame> replaced_;
  int watchDepth_ = 0;
  SavedGame watchedGame_;
  std::string watchedTitle_;
  // The latest message of a record command during the watched event.
  std::string commandMessage_;
  // Further lines for the notice of the watched event.
  std::vector<std::string> noticeLines_;
  // Set by the pastes that have their own way back (the game-state slots'
  // undo copy) and by the restore itself.
  bool replacementHandled_ = false;
  std::string pendingNotice_;
  std::string title_ = kMainTitle;

  // The session file: the game it held at start-up (or why it could not be
  // read), and what was last written.
  std::optional<SavedGame> lastSession_;
  std::string lastSessionError_;
  bool sessionWritten_ = false;
  GameBoard sessionStart_{};
  MoveList sessionMoves_{};
  std::string sessionBlack_;
  std::string sessionWhite_;
  int64_t sessionWrittenMs_ = 0;
  bool sessionFailureReported_ = false;
  std::string sessionExitError_;

  // The opening explorer: folder, index, build thread, what its window shows.
  std::unique_ptr<ExplorerState> explorer_;
  void startExplorerBuild();
  void chooseExplorerFolder();
  void takeExplorerBuild();
  void showExplorer(bool always);
  void playExplorerMove(size_t row);
  void openExplorerGame(size_t row);

  // What the score graph showed when last drawn.
  uint64_t graphDrawnRevision_ = ~uint64_t{0};
  int graphDrawnCurrent_ = -1;
  bool graphDrawnShown_ = false;
  bool graphDrawnReview_ = false;
  // The move under the pointer on the graph (-1: none).
  int graphHover_ = -1;
};

}  // namespace vantel
