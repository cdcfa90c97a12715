#pragma once
// Every event record of the game.
#include "core/events/CharacterEvents.h"
#include "core/events/GameEvents.h"
#include "core/events/GlobalEvents.h"
#include "core/events/MonetisationEvents.h"
#include "core/events/ProgressionEvents.h"
#include "core/events/UiEvents.h"
