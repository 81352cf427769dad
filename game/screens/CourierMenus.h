// The courier menus: the lists from which the player composes a courier
// message, read from "Logistics\courier.csv" into list variables of the store.
#pragma once

class CWFile;
class VariableStore;

// Reads the overriding courier.csv of the content sources into the store's
// lists, then restores the remembered lobby password into "$lobbypass" and
// empties "$lobbypasscheck". Runs when the screens load.
void LoadCourierMenus(VariableStore& store);
// The rows of one courier.csv (its first line a header): "NEW" starts a list,
// "ITEM", "MENU" and "BUTT" add items to it.
void ReadCourierRows(CWFile& file, VariableStore& store);
