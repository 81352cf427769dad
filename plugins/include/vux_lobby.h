/* The C interface of the lobby client library (TorvaSDK.so in the game's base
 * folder). Every call returns 0 when it was sent and non-zero when it could not
 * be; outcomes arrive as events through the callback given to ConnectToServer,
 * delivered only from inside ProcessEvents, which the game calls each frame. */
#ifndef VUX_LOBBY_H
#define VUX_LOBBY_H

#ifdef __cplusplus
extern "C" {
#endif

typedef void (*LobbyEventCallback)(int event, int status, const char* text);

/* Event codes. */
enum {
    kLobbyConnected = 100,
    kLobbyLoggedOn = 101,
    kLobbyChatLine = 103,
    kLobbyAccountMade = 104,
    kLobbyUserHere = 105,
    kLobbyRoomMade = 106,
    kLobbyRoomClosed = 107,
    kLobbyRoomEntered = 108,
    kLobbyRoomLeft = 109,
    kLobbyRoomLine = 110,
    kLobbyRoomListed = 111,
    kLobbyRoomGone = 112,
    kLobbyRoomUserJoined = 113,
    kLobbyRoomUserLeft = 114,
    kLobbyUserLeft = 115,
    kLobbyLaunched = 116,
    kLobbyPrivateLine = 122,
    kLobbyRoomData = 127
};

/* Statuses beside 0 (success). */
enum {
    kLobbyUserInGame = 3,     /* 105: the user plays */
    kLobbyNotConnected = 503, /* no logon or no connection */
    kLobbyAlreadyInRoom = 504,
    kLobbyNotInRoom = 505,
    kLobbyRefused = 507,             /* the server refused the request */
    kLobbyNameTaken = 600,           /* 104 */
    kLobbyAccountRefused = 601,      /* 104: the server refused the name or password */
    kLobbyPasswordsDiffer = 602,     /* 104 */
    kLobbyUnsafeConnection = 603,    /* 104: registration needs TLS or loopback */
    kLobbyWrongLogon = 701,          /* 101: unknown user or wrong password */
    kLobbyLogonFailed = 702,         /* 101: any other failure */
    kLobbyRoomExists = 800,          /* 106 */
    kLobbyRoomBadName = 801,         /* 106 */
    kLobbyRoomNotMade = 802,         /* 106: creation or configuration refused */
    kLobbyRoomGoneWhileMaking = 803, /* 106: the connection ended */
    kLobbyNoSuchRoom = 1000,         /* 108 */
    kLobbyRoomFull = 1001,           /* 108 */
    kLobbyNeedsPassword = 1002,      /* 108: entered without a password */
    kLobbyWrongPassword = 1003,      /* 108 */
    kLobbyKicked = 1101              /* 109 */
};

/* host is "domain[:port]" (port 5222 when absent); the port argument is not read. */
int ConnectToServer(const char* host, const char* port, LobbyEventCallback callback);
int Logon(const char* name, const char* password, const char* title);
int Logoff(void);
int CreateAccount(const char* name, const char* password, const char* repeated);
int EnterRoom(const char* room, const char* password);
int LeaveRoom(void);
int LaunchGame(void);
int CreateRoom(const char* room, int maxUsers, const char* password);
int DestroyRoom(void);
int SendRoomLine(const char* text);
int SendLobbyLine(const char* text);
int RefreshGameLobby(void);
int IgnoreUser(const char* name);
int UserIgnored(const char* name);
int UnignoreUser(const char* name);
int SendDataToUser(const char* name, const char* data);
int SendPrivateMessage(const char* name, const char* text);
int SendDataToRoomUsers(const char* room, const char* data);
int AddBuddy(const char* name);
int RemoveBuddy(const char* name);
int GetBuddyList(void);
int CloseBuddyList(void);
/* Receives what has arrived (without waiting) and delivers its events. */
int ProcessEvents(void);

#ifdef __cplusplus
}
#endif

#endif
