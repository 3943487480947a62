// The numbered identifiers of the user interface: menu commands, side-panel
// controls, the timer, the texts the game flow shows, and the geometry of
// the main window that several parts share.
#pragma once

namespace vantel::ids {

// Menu and dispatcher commands.
constexpr int kAbout = 1;
constexpr int kNewGame = 21;
constexpr int kLoadGame = 22;
constexpr int kSaveGame = 23;
constexpr int kExit = 24;
constexpr int kExportTranscript = 25;
constexpr int kImportTranscript = 26;
constexpr int kClipboardPasteTranscript = 27;
constexpr int kNextTranscript = 28;
constexpr int kNextOpeningRecord = 30;
constexpr int kComputerWhite = 40;  // items 40..44 are 39 + play mode
constexpr int kComputerBlack = 41;
constexpr int kComputerOff = 42;
constexpr int kSelfPlay = 43;
constexpr int kComputerAnalyzes = 44;
constexpr int kSetupBoard = 46;
constexpr int kSuggestMove = 48;
constexpr int kLevelFirst = 51;  // 51..59 fixed levels
constexpr int kLevelLast = 59;
constexpr int kTimeDependent = 60;
constexpr int kTimeFirst = 61;  // 61..68 time limits
constexpr int kTimeLast = 68;
constexpr int kResetClock = 69;
constexpr int kShowAvailableMoves = 71;
constexpr int kDisplaySearchInfo = 73;
constexpr int kBoardOrientation = 76;
constexpr int kReplayLastMove = 77;
constexpr int kComputerPlaysOn = 78;
constexpr int kEvaluateBoard = 89;
constexpr int kSetNames = 93;
constexpr int kSwapNames = 94;
constexpr int kDefaultName = 95;
constexpr int kCopyGameState = 101;
constexpr int kPasteGameState = 102;
constexpr int kUndoPasteGameState = 103;
constexpr int kPasteLastLoaded = 104;
constexpr int kPasteLastChanged = 109;
constexpr int kToggleTable = 111;
constexpr int kClearTableHidden = 112;
constexpr int kTournament = 223;
constexpr int kStopThinking = 255;
constexpr int kStopPlaying = 256;
constexpr int kLearning = 344;
constexpr int kSolvePositions = 345;
constexpr int kExportLearned = 346;
constexpr int kSolvePerfect = 431;
constexpr int kSolveWinLoss = 432;
constexpr int kCopyTranscript = 523;
constexpr int kAnimationNone = 675;  // 675 + animationSpeed
constexpr int kAnimationFast = 676;
constexpr int kAnimationMedium = 677;
constexpr int kPauseTime = 679;
constexpr int kPasteTranscript = 927;
// Edit "Paste Move List" (Ctrl+Shift+V): a plain list of moves of any length.
constexpr int kPasteMoveList = 3141;
constexpr int kNextTranscriptEdit = 928;
constexpr int kOpeningsFirst = 1200;  // 1200 + BookMode
constexpr int kOpeningsLast = 1203;
constexpr int kTableSizeFirst = 1210;  // 1210 + ttSizeIndex
constexpr int kTableSizeLast = 1218;
constexpr int kClearTable = 1219;
constexpr int kEngineFirst = 1220;  // 1220 + EngineKind
constexpr int kEngineLast = 1222;
constexpr int kReadOxPosition = 2955;
constexpr int kPerft = 2956;
constexpr int kFileSystemGame = 2958;
constexpr int kTableInfo = 2977;
constexpr int kOpenGameDatabase = 3001;
// The ways back: Edit "Restore Replaced Game", File "Restore Last Session".
constexpr int kRestoreReplacedGame = 3020;
constexpr int kRestoreLastSession = 3021;
constexpr int kBoardSizeFirst = 3100;  // 3100 + the size's place in kBoardScales
constexpr int kBoardSizeLast = 3103;
// Brain > Search Threads: 1, 2, 4, 8, All Cores (ui/search_threads.h).
constexpr int kSearchThreadsFirst = 3210;
constexpr int kSearchThreadsLast = 3214;
// Brain > Evaluation: 3220 + kEvalModelClassic ("Classic Tables") or
// kEvalModelPhased ("Phased Patterns") (ui/eval_model_choice.h).
constexpr int kEvaluationFirst = 3220;
constexpr int kEvaluationLast = 3221;
// Brain "Selective Search": the phased model's search cuts moves by
// probability when checked (ui/selective_search.h).
constexpr int kSelectiveSearch = 3230;
// Options "Show Score Graph" (the program's own commands: 3110..3129).
constexpr int kShowScoreGraph = 3110;
// Game "Explorer": the opening explorer's window, open or closed.
constexpr int kExplorer = 3150;
// Options "Show Move Values" (key H): the value of every legal move on its square.
constexpr int kShowMoveValues = 3111;
// Game "Review Game": values every move of the game on the thinking thread.
constexpr int kReviewGame = 3130;

// Side-panel controls ("CLIENT").
constexpr int kPanelRefresh = 29;  // the tick's refresh command
constexpr int kWhiteClock = 105;
constexpr int kWhiteDiscs = 106;
constexpr int kBlackDiscs = 107;
constexpr int kBlackClock = 108;
constexpr int kInfoBox = 112;
constexpr int kGoButton = 114;
constexpr int kAnalyzeButton = 115;
constexpr int kToStartButton = 116;
constexpr int kMoveCounter = 120;
constexpr int kWhiteName = 121;
constexpr int kBlackName = 122;
constexpr int kToEndButton = 123;
constexpr int kBackButton = 124;
constexpr int kForwardButton = 125;

constexpr int kMainTimer = 1;
constexpr int kTickMs = 40;

}  // namespace vantel::ids
