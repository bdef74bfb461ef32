// The step-by-step overlap search of the placements, kept as the reference the sweep is held to.
#pragma once

#include "placement.h"

// The next candidate coordinates after the current place_g.
int step_next_x(const pl_arg_t *arg);
int step_next_y(const pl_arg_t *arg);
// The rating of the candidate place_g, giving up once the sum passes ret->best_penalty.
pl_penalty_t step_pos_penalty(position *ret_hint_p, pl_ret_t *ret, const pl_arg_t *arg);

// MinOverlap and Smart run step by step by placement_loop.
extern const pl_algo_t step_minoverlap_algo;
extern const pl_algo_t step_smart_algo;
