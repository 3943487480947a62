// Static evaluation: an integer score of a Position in evaluation points
// from White's side (3.2 points per disc; a wipe-out is +-400).
//
// Three engines: the pattern evaluation ("Vantel": the classic stage weights
// or the phased model, phased_model.h),
// and two small hand-made evaluations over the LineValues ("Greedy (middle)"
// and "Random Max (easiest)"). While the search solves exactly it always uses
// the pattern evaluation. In sampling mode (self-play tournaments) the
// pattern evaluation adds noise and may hand the position to the sampler.
#pragma once

#include "engine/board/position.h"
#include "engine/eval/eval_context.h"

namespace vantel {

// Engine kinds of the Brain menu.
constexpr int kEngineVantel = 0;
constexpr int kEngineGreedy = 1;
constexpr int kEngineRandomMax = 2;

// The score of `position` for the context's engine. Reads the position only;
// draws from context.random for Random Max and in sampling mode.
int evaluate(const Position& position, EvalContext& context);

// The three evaluations behind evaluate (no wipe-out test of their own).
// patternEvaluate adds the noise and runs the sampling draw when
// context.samplingMode is on.
int patternEvaluate(const Position& position, EvalContext& context);
int greedyEvaluate(const Position& position);
int randomMaxEvaluate(const Position& position, Random& random);

// The classic pattern score without noise or sampling.
int patternScore(const Position& position);
// The score of the context's evaluation model (the phased model when it is
// chosen and loaded, else the classic tables), without noise or sampling.
int modelScore(const Position& position, const EvalContext& context);

}  // namespace vantel
