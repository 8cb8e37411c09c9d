"""The module loaded against the stand-in server."""


def test_import_reaches_the_server_and_builds_the_server_objects(quorvan, site_server):
    assert quorvan.isConnected is True
    assert quorvan.app_version_msg == ""
    assert quorvan.SITE_BASE_URL == site_server.url
    assert quorvan.API_BASE_URL == site_server.url + "/api"
    assert quorvan.APP_VERSION_URL == site_server.url + "/version/"
    assert quorvan.api_client.base_url == quorvan.API_BASE_URL
    assert quorvan.api_client.token_manager is quorvan.token_manager
    assert quorvan.api_client.language == quorvan.preferred_language
    assert quorvan.token_manager.api_base_url == quorvan.API_BASE_URL
