#include "game/app/core/GameApp.h"

GameApp App;
