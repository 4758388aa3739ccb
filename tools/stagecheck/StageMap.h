// What the review reads from a stage definition: the main layer as paper terrain, the signs on it,
// what is drawn in line with it, the enemies and the radio lines. Map columns count from the
// stage's start at the main layer's ten a screen.
#pragma once
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "Terrain.h"
#include "stage/EnemyFactory.h"

class CStageData;
class CObject;

// Every cell of a layer that holds a code: its column, its row (0 at the top) and the code.
void ForEachCell(CStageData& data, int nLayer, const std::function<void(int, int, const std::string&)>& visit);

CELL CellOf(CObject* pObj);
CTerrain TerrainOf(CStageData& data, const JUMPPHYSICS& jump);

// A main-layer object whose picture is the sign's, any region of it. The label is drawn with its
// picture's top-left at the cell's top-left, so the post, at the middle of the picture, stands half
// the region's width into the cell (half a cell for the whole picture, whose size the definition
// does not give).
struct SIGNAT {
    int nColumn;
    int nRow;
    float fPostX;
};
std::vector<SIGNAT> SignsOf(CStageData& data);

// What is drawn in line with the main layer's cells: its own cells, nothing-touching scenery with
// them, and those of any other layer that scrolls at its pace (the others slide past the main
// layer's columns). By column and row, the layer's letter and the code.
using DRAWNCELLS = std::map<std::pair<int, int>, std::string>;
DRAWNCELLS DrawnCellsOf(CStageData& data);

// An enemy cell of layer E (passers-by are not enemies).
struct ENEMYAT {
    int nColumn;
    ENEMYKIND eKind;
    std::string strCode;
};
std::vector<ENEMYAT> EnemiesOf(CStageData& data);

// The screens with a radio line (a CHAT event), in order.
std::vector<int> ChatScreensOf(CStageData& data);
