/*
 * Gives scenes and their listeners one shared relay, built on first use.
 */
#include "SceneChangeRelay.h"

SceneChangeRelay* SceneChangeRelay::GetInstance()
{
    static SceneChangeRelay sRelay;
    return &sRelay;
}
